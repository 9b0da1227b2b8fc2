/*
 * Turns the command line into an Options value plus at most one error text, and writes the help
 * text. ParseOptions splits each argument into a name and an optional inline value, looks the name
 * up in kValueOptions and hands the value to Apply, which checks and stores it; flags are set in
 * the loop itself. Rules between options are checked after the loop, when everything given is
 * known. Problems are returned as text, with an empty string meaning success.
 */
#include "engine/app/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/app/Numbers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The value-taking options and the kind of value each wants, as the messages name it.
struct ValueOption {
    std::string_view name;
    std::string_view wants;
};
// A new option that takes a value needs a row here, a branch in Apply and its lines in UsageText.
// With a row alone its value would be accepted and dropped, since Apply ends in success for a name
// it has no branch for.
constexpr ValueOption kValueOptions[] = {
    {"--seed", "a whole number, 0 or more"},
    {"--prefs", "a file name"},
    {"--assets", "a folder"},
    {"--script", "a script file"},
    {"--seconds", "a number of seconds, 0 or more"},
    {"--screenshot", "a file name"},
    {"--dump", "a file name"},
    {"--level", "a level number, 1 or more"},
    {"--record", "a file name"},
    {"--replay", "a replay file"},
    {"--frame-height", "a number of rows, 0 (no cap) or 160 to 16384"},
};

// Matches the whole name, not a prefix; null sends ParseOptions on to the flags.
const ValueOption* FindValueOption(std::string_view name) {
    for (auto& o : kValueOptions)
        if (o.name == name) return &o;
    return nullptr;
}

std::string QuotedArg(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Empty when the script can be read, else why not. Never opens anything but a regular file: a FIFO would
// block the start until someone writes to it.
std::string ScriptProblem(const fs::path& file) {
    std::error_code ec;
    // The error_code form does not throw. A missing file passes both checks below and gets its
    // reason from fopen.
    const fs::file_status st = fs::status(file, ec);
    if (fs::is_directory(st)) return "is a folder, not a script file";
    if (fs::exists(st) && !fs::is_regular_file(st)) return "not a regular file; a script is a text file";
    // Opened just to learn whether reading is permitted, which the file's type does not tell.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return {};
}

// Stores one option's value; returns the problem, or an empty string.
std::string Apply(Options& o, const ValueOption& opt, std::string_view value) {
    // Builds the message from the option's table row: "--level 0" gives "--level needs a level
    // number, 1 or more, got '0'".
    auto bad = [&] {
        return std::string(opt.name) + " needs " + std::string(opt.wants) + ", got " + QuotedArg(value);
    };
    // Catches "--prefs=" as well as a quoted empty argument. An empty path stands for "not given"
    // in the checks of ParseOptions, so it must not be stored as a value.
    if (value.empty())
        return std::string(opt.name) + " needs " + std::string(opt.wants) + ", got an empty value";
    std::string_view n = opt.name;
    if (n == "--seed") {
        // Reading as unsigned refuses "-1", and a number beyond 64 bits is refused rather than
        // wrapped.
        auto v = text::ParseWhole<uint64_t>(value);
        if (!v) return bad();
        o.seed = *v;
    } else if (n == "--seconds") {
        auto v = text::ParseReal(value);
        // ParseReal has already refused infinities and NaN, so the sign is all that is left to
        // check; 0 is accepted.
        if (!v || *v < 0) return bad();
        o.seconds = *v;
    } else if (n == "--level") {
        auto v = text::ParseWhole<int>(value);
        if (!v || *v < 1) return bad();
        o.level = *v;
    } else if (n == "--frame-height") {
        auto v = text::ParseWhole<int>(value);
        // 0 lies outside the range but is let through as "no cap": 0, 160 and 16384 pass, 159 and
        // 16385 do not.
        if (!v || (*v != 0 && (*v < 160 || *v > 16384))) return bad();
        o.frameHeight = *v;
    } else if (n == "--prefs") {
        // Stored without looking at the disk, like the other file names the run may create; the
        // assets folder, the script and the replay must already exist and are checked here.
        o.prefs = fs::path(value);
    } else if (n == "--assets") {
        std::error_code ec;
        // With the error_code, a path that is missing or cannot be examined comes back as false
        // instead of an exception.
        if (!fs::is_directory(fs::path(value), ec))
            return "--assets: " + QuotedArg(value) + " is not a folder";
        o.assets = fs::path(value);
    } else if (n == "--script") {
        if (std::string why = ScriptProblem(fs::path(value)); !why.empty())
            return "--script: cannot read " + QuotedArg(value) + " (" + why + ")";
        o.script = fs::path(value);
    } else if (n == "--screenshot") {
        o.screenshot = fs::path(value);
    } else if (n == "--dump") {
        o.dump = fs::path(value);
    } else if (n == "--record") {
        o.record = fs::path(value);
    } else if (n == "--replay") {
        std::error_code ec;
        // Rules out folders and FIFOs as well as missing files; what the record holds is not
        // looked at here.
        if (!fs::is_regular_file(fs::path(value), ec))
            return "--replay: cannot read " + QuotedArg(value) + " (not a file)";
        o.replay = fs::path(value);
    }
    return {};
}

}  // namespace

// Parsing goes on after a problem, so that a later --help is still found. The options gathered up
// to then come back along with the error, so a caller has to look at the error first.
OptionsResult ParseOptions(std::span<const std::string_view> args) {
    OptionsResult r;
    auto fail = [&](std::string why) {
        if (r.error.empty()) r.error = std::move(why);  // the first problem is the one reported
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        std::string_view name = a, inlineValue;
        bool hasInline = false;
        if (a.starts_with("--")) {
            // Splits at the first '=', so the value may contain more of them: "--prefs=a=b" is
            // --prefs with "a=b".
            if (auto eq = a.find('='); eq != std::string_view::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
                hasInline = true;
            }
        }
        if (const ValueOption* opt = FindValueOption(name)) {
            // The value is the inline one if there is one, else the next argument unless that
            // starts with "--". A single dash is let through, so "--seconds -1" is refused by
            // Apply with the value in its message. A file name starting with "--" has to be given
            // inline, as in "--dump=--x".
            std::string_view value;
            if (hasInline) {
                value = inlineValue;
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                // Steps past the value so that the loop does not read it again as an argument of
                // its own.
                value = args[++i];
            } else {
                fail(std::string(opt->name) + " needs " + std::string(opt->wants));
                // The next argument has not been consumed: in "--seed --dev" the missing seed is
                // reported and --dev is still read.
                continue;
            }
            if (std::string why = Apply(r.options, *opt, value); !why.empty()) fail(std::move(why));
            continue;
        }
        bool flag = name == "--headless" || name == "--editor" || name == "--dev" || name == "--fullscreen" ||
                    name == "--bot" || name == "--software-render" || name == "--help" || name == "-h";
        // Tested before the flags are set, so "--bot=1" is an error and leaves bot off.
        if (flag && hasInline) {
            fail(std::string(name) + " takes no value");
        } else if (name == "--headless") {
            r.options.headless = true;
        } else if (name == "--editor") {
            r.options.editor = true;
        } else if (name == "--dev") {
            r.options.dev = true;
        } else if (name == "--fullscreen") {
            r.options.fullscreen = true;
        } else if (name == "--bot") {
            r.options.bot = true;
        } else if (name == "--software-render") {
            r.options.softwareRender = true;
        } else if (name == "--help" || name == "-h") {
            r.options.help = true;
        } else if (a.starts_with("-")) {
            // Quotes the whole argument, inline value included. "-h=1" also ends up here, because
            // names are split at '=' only after a double dash.
            fail("unknown option " + QuotedArg(a));
        } else {
            fail("unexpected argument " + QuotedArg(a) + " (options start with --)");
        }
    }
    // These checks come after the loop so that the order of the options on the command line does
    // not matter.
    if (!r.options.replay.empty() && !r.options.script.empty())
        fail("--replay plays recorded input and cannot be combined with --script");
    if (!r.options.replay.empty() && !r.options.record.empty())
        fail("--replay and --record cannot be combined (copy the record instead)");
    if (!r.options.replay.empty()) {
        // What the record fixes would be dropped without a word: say so instead.
        const Options& o = r.options;
        // The order of this table decides the message: with both --seed and --dev given, fail
        // keeps the one about --seed.
        const std::pair<bool, std::string_view> fixed[] = {{o.seed.has_value(), "--seed"},
                                                           {o.level.has_value(), "--level"},
                                                           {o.editor, "--editor"},
                                                           {o.dev, "--dev"},
                                                           {o.bot, "--bot"},
                                                           {!o.prefs.empty(), "--prefs"}};
        for (const auto& [given, name] : fixed)
            if (given)
                fail("--replay plays the run with the seed, options and preferences it recorded; " +
                     std::string(name) + " cannot be given with it");
    }
    // A request for help wins over every problem found, wherever it stood on the line.
    if (r.options.help) r.error.clear();
    return r;
}

// Writes the options back as arguments ParseOptions can read: level 3 with dev on gives
// "--level=3" and "--dev". The inline form keeps each option to one string. Seed and bot are not
// among them.
std::vector<std::string> GameShapingArgs(const Options& o) {
    std::vector<std::string> args;
    if (o.level) args.push_back("--level=" + std::to_string(*o.level));
    if (o.editor) args.push_back("--editor");
    if (o.dev) args.push_back("--dev");
    return args;
}

OptionsResult ParseOptions(int argc, char** argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to skip the program name. The views borrow argv's text; values kept as paths are
    // copies.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseOptions(std::span<const std::string_view>(args));
}

// The text is written by hand rather than built from kValueOptions, so a change to an option or
// its limits has to be made here as well.
std::string UsageText(const UsageInfo& info) {
    // An empty default is described in words, as there is no path to show.
    std::string prefs = info.defaultPrefs.empty() ? "the user's data folder" : info.defaultPrefs;
    std::string assets = info.defaultAssets.empty() ? "the installed assets" : info.defaultAssets;
    // The 8 covers "Usage: " (7) and the space after the program name: a four-letter name gives 12
    // spaces, which puts the continuation lines under the first bracket.
    std::string pad(info.program.size() + 8, ' ');
    std::string u;
    u +=
        "Usage: " + info.program + " [--headless] [--seed N] [--prefs FILE] [--assets DIR] [--script FILE]\n";
    u += pad + "[--seconds S] [--screenshot FILE] [--dump FILE] [--level N] [--editor] [--dev]\n";
    u += pad + "[--record FILE] [--replay FILE] [--fullscreen] [--bot] [--software-render]\n";
    u += pad + "[--frame-height N]\n";
    u += "\n";
    u += "Plays in a window when there is a display; otherwise (or with --headless) runs without one.\n";
    u += "\n";
    u += "  --headless         no window: fixed frames of 1/60 s, silent audio\n";
    u += "  --seed N           seed of the random generator (whole number, 0 or more); the same seed and "
         "the\n";
    u +=
        "                     same script replay the same run (default: 1 headless, the clock in a window)\n";
    u += "  --prefs FILE       preference file to read and write (default: " + prefs + ")\n";
    u += "  --assets DIR       folder of the game's assets (default: " + assets + ")\n";
    u += "  --script FILE      drive the game with a scenario script (commands below)\n";
    u += "  --seconds S        stop after S seconds of game time, counted in real seconds (time scale "
         "ignored)\n";
    u += "  --screenshot FILE  write a PNG of the last frame at the end of the run\n";
    u += "  --dump FILE        write the game state as JSON at the end of the run\n";
    u += "  --level N          start at level N (1 or more); a level the game does not have gives one\n";
    u += "                     message at once and the run starts on its first screen instead\n";
    u += "  --editor           desktop editor mode: developer keys, ads that answer at once\n";
    u += "  --fullscreen       fill the screen (the game keeps its 9:16 picture, letterboxed); otherwise "
         "the\n";
    u += "                     window is resizable and opens at the size it was last left at (shrunk to\n";
    u += "                     fit a smaller display)\n";
    u +=
        "  --bot              the autopilot plays (menus, steering, dodging, the bomb, continues), through\n";
    u += "                     the same touch input a player gives; combines with --script and --level\n";
    u +=
        "  --software-render  present the window's picture without SDL's accelerated renderer (the default\n";
    u += "                     when that renderer is itself a software implementation)\n";
    u +=
        "  --frame-height N   our rasteriser draws a window's picture at most N rows tall and scales it to\n";
    // Taken from the constant, so the help keeps in step when the default changes.
    u += "                     a taller window (default " + std::to_string(Options::kDefaultFrameHeight) +
         "; 0: always at the window's full resolution)\n";
    u += "  --record FILE      write the run's seed, options, starting preferences and input to FILE\n";
    u += "  --replay FILE      play a recorded run back (headless or in a window); it ends in the same\n";
    u += "                     state; the player's preference file is not touched; the record's seed and\n";
    u +=
        "                     options are used (--seed, --level, --editor, --dev, --bot, --prefs cannot be\n";
    u += "                     given with it)\n";
    u += "  --dev              development run: log overlay (F1), ad diagnostics in the settings panel,\n"
         "                     edited level, path, configuration and template files reload\n";
    u += "  --help             show this text\n";
    u += "\n";
    u += "Script commands, one a line (# starts a comment):\n";
    u += "  wait S | frames N                advance S seconds (frames of 1/60 s headless) | N frames\n";
    u += "  click TARGET                     press and release the button whose name, path or label is "
         "TARGET\n";
    u += "  touch down X Y | touch move X Y | touch up     the first finger, in world units\n";
    u += "  key NAME                         press a key for one frame (C, UP, 1, SPACE, ...)\n";
    u += "  pref KEY VALUE                   set a preference (before the first wait: before the game "
         "starts)\n";
    u += "  until QUERY OP VALUE [TIMEOUT]   advance until it holds, failing after TIMEOUT seconds (default "
         "30)\n";
    u += "  expect QUERY OP VALUE            fail unless it holds now\n";
    u += "  screenshot FILE | dump FILE      write a PNG | the state as JSON\n";
    u += "  bot on | bot off                 hand the first finger to the autopilot (it plays on from\n";
    u += "                                   the screen shown) | take it back (its finger lifts at once);\n";
    u += "                                   touch and click lines fail while the autopilot has it\n";
    // The paths follow the keys BuildDump writes, so renaming a key there breaks these examples
    // and scripts that use it.
    u += "  QUERY is a dotted path into the dump (prefs.sound, buttons.Start.interactable); OP is\n";
    u += "  == != < <= > >=; VALUE is a number, true/false or a word compared as text.\n";
    u += "\n";
    u += "Exit status: 0 when the run or script ends, 1 when a script check fails or a file cannot be\n";
    u += "written, 2 for a bad option or script line.\n";
    return u;
}

}  // namespace engine
