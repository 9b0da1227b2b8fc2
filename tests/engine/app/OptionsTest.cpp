// The command line: every option reaches its field, and every bad value is refused with one line naming it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Options.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// The views borrow the text of args, which the caller keeps alive for the whole call.
OptionsResult Parse(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    return ParseOptions(std::span<const std::string_view>(views));
}

// Gives the options in one command line, in both spellings: the value as the next argument, and
// joined with an equals sign as in --seconds=2.5.
TEST(CommandLine, EveryOptionReachesItsField) {
    // The folder and the script have to exist, because the parser itself refuses an --assets path
    // that is no folder and a --script it cannot read.
    test::TempDir dir;
    auto script = dir.Write("run.txt", "frames 1\n");
    auto r = Parse({"--headless",
                    "--seed",
                    "42",
                    "--prefs",
                    "p.json",
                    "--assets",
                    dir.path().string(),
                    "--script",
                    script.string(),
                    "--seconds=2.5",
                    "--screenshot",
                    "shot.png",
                    "--dump",
                    "state.json",
                    "--level",
                    "3",
                    "--editor",
                    "--fullscreen",
                    "--software-render",
                    "--record",
                    "rec.jsonl",
                    "--frame-height",
                    "960"});
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.prefs, "p.json");
    EXPECT_EQ(o.assets, dir.path());
    EXPECT_EQ(o.script, script);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.dump, "state.json");
    EXPECT_EQ(o.level, 3);
    EXPECT_TRUE(o.editor);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.softwareRender);
    EXPECT_EQ(o.record, "rec.jsonl");
    EXPECT_EQ(o.frameHeight, 960);
    EXPECT_FALSE(o.help);
}

// A replay is the recorded input: it drives alone, and the record keeps only what shapes the game.
TEST(CommandLine, ReplayStandsAloneAndRecordsKeepTheGameShapingOptions) {
    // The two files exist, so that the refusals below come from the combination of options and not
    // from a path that cannot be read.
    test::TempDir dir;
    auto rec = dir.Write("r.jsonl", "{}\n");
    auto script = dir.Write("run.txt", "frames 1\n");
    EXPECT_NE(Parse({"--replay", rec.string(), "--script", script.string()}).error.find("cannot be combined"),
              std::string::npos);
    EXPECT_NE(Parse({"--replay", rec.string(), "--record", "x"}).error.find("cannot be combined"),
              std::string::npos);
    // A folder exists but is still refused, so the check is for a file and not just for something
    // at that path.
    EXPECT_NE(Parse({"--replay", dir.path().string()}).error.find("not a file"), std::string::npos);
    // What the record fixes cannot be asked for again; how the picture is shown can.
    for (std::vector<std::string> extra : {std::vector<std::string>{"--seed", "3"},
                                           {"--level", "2"},
                                           {"--editor"},
                                           {"--dev"},
                                           {"--bot"},
                                           {"--prefs", "p.json"}}) {
        // Each option is tried alone beside --replay, so one refusal cannot hide that another is
        // missing.
        std::vector<std::string> args{"--replay", rec.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string error = Parse(args).error;
        // The message names the option without its value: for {"--seed", "3"} it must contain
        // "--seed cannot be given with it".
        EXPECT_NE(error.find(extra[0] + " cannot be given with it"), std::string::npos)
            << extra[0] << ": " << error;
    }
    // The accepted side of the rule: options for the picture, the length of the run and the files
    // written at the end can go with a replay, even all at once.
    EXPECT_TRUE(Parse({"--replay", rec.string(), "--fullscreen", "--software-render", "--frame-height", "480",
                       "--headless", "--seconds", "2", "--dump", "d.json", "--screenshot", "s.png"})
                    .ok());
    auto r = Parse({"--level", "4", "--editor", "--seed", "9", "--dump", "d.json", "--fullscreen"});
    ASSERT_TRUE(r.ok()) << r.error;
    // The list is written anew from the parsed options, not copied from the command line:
    // "--level", "4" comes back as the single argument "--level=4". Seed, dump and fullscreen are
    // left out.
    EXPECT_EQ(GameShapingArgs(r.options), (std::vector<std::string>{"--level=4", "--editor"}));
}

// Seed, seconds and level are tested for being absent, not for being zero. Zero is a real value
// for the first two, so code that reads them has to ask whether they were given.
TEST(CommandLine, DefaultsLeaveEverythingUnset) {
    auto r = Parse({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.level);
    EXPECT_TRUE(r.options.script.empty());
    EXPECT_EQ(r.options.frameHeight, 1280);
    // 0 is accepted although it lies outside the range of 160 to 16384 rows.
    EXPECT_EQ(Parse({"--frame-height=0"}).options.frameHeight, 0);  // no cap
}

// The edges of what is accepted. Zero seconds is a set value and not the same as leaving the
// option out, a repeated option replaces the earlier value (1 becomes 9), and a number may carry a
// plus sign.
TEST(CommandLine, ZeroSecondsAndALaterRepeatAreAccepted) {
    auto r = Parse({"--seconds", "0", "--seed", "1", "--seed", "+9"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.seconds, 0.0);
    EXPECT_EQ(r.options.seed, 9u);
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;  // the whole line
};

// Each command line must be refused with exactly the line beside it, so a change of wording in the
// parser has to be repeated here.
TEST(CommandLine, BadValuesNameTheProblem) {
    // Some pairs differ in a small way. "--seed" with nothing after it is a missing value, while
    // "--seed=" has an empty one and says so. "--seed -1" takes -1 as its value and then refuses
    // it, but "--prefs --headless" does not take the next option for a file name. /dev/zero can be
    // opened but never ends, so it has to be turned down by its kind and not by reading it. The
    // reason given for a missing script is the system's own text.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"level3"}, "unexpected argument 'level3' (options start with --)"},
        {{"--seed"}, "--seed needs a whole number, 0 or more"},
        {{"--seed", "abc"}, "--seed needs a whole number, 0 or more, got 'abc'"},
        {{"--seed", "-1"}, "--seed needs a whole number, 0 or more, got '-1'"},
        {{"--seed", "7x"}, "--seed needs a whole number, 0 or more, got '7x'"},
        {{"--seed="}, "--seed needs a whole number, 0 or more, got an empty value"},
        {{"--seconds", "-0.5"}, "--seconds needs a number of seconds, 0 or more, got '-0.5'"},
        {{"--seconds", "1s"}, "--seconds needs a number of seconds, 0 or more, got '1s'"},
        {{"--seconds", "inf"}, "--seconds needs a number of seconds, 0 or more, got 'inf'"},
        {{"--level", "0"}, "--level needs a level number, 1 or more, got '0'"},
        {{"--level", "2.5"}, "--level needs a level number, 1 or more, got '2.5'"},
        {{"--frame-height", "100"},
         "--frame-height needs a number of rows, 0 (no cap) or 160 to 16384, got '100'"},
        {{"--frame-height", "big"},
         "--frame-height needs a number of rows, 0 (no cap) or 160 to 16384, got 'big'"},
        {{"--prefs", "--headless"}, "--prefs needs a file name"},
        {{"--dump"}, "--dump needs a file name"},
        {{"--script", "/no/such/run.txt"},
         "--script: cannot read '/no/such/run.txt' (No such file or directory)"},
        {{"--script", "/dev/zero"},
         "--script: cannot read '/dev/zero' (not a regular file; a script is a text file)"},
        {{"--assets", "/no/such/folder"}, "--assets: '/no/such/folder' is not a folder"},
        {{"--headless=yes"}, "--headless takes no value"},
        // the first problem is the one reported
        {{"--bogus", "--seed", "x"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        std::string shown;
        // Joins the arguments into one line, so that a failure shows which command line it was.
        for (auto& a : c.args) shown += a + " ";
        EXPECT_FALSE(r.ok()) << shown;
        EXPECT_EQ(r.error, c.error) << shown;
    }
}

// A folder gets a reason of its own, unlike /dev/zero, which is just not a regular file. It is
// tested apart from the table because the path is different on each run.
TEST(CommandLine, AFolderIsNoScript) {
    test::TempDir dir;
    auto r = Parse({"--script", dir.path().string()});
    EXPECT_EQ(r.error,
              "--script: cannot read '" + dir.path().string() + "' (is a folder, not a script file)");
}

// The bad seed comes first and would be the problem reported, yet the result is ok with help set.
// Someone who asks for help gets it whatever else is wrong on the line.
TEST(CommandLine, HelpWinsOverOtherProblems) {
    auto r = Parse({"--seed", "abc", "--help"});
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.options.help);
}

TEST(CommandLine, UsageNamesEveryOptionAndTheDefaults) {
    // The three values are the program's name, the default prefs file and the default assets
    // folder. They are passed in, so the text can be checked without depending on the machine.
    std::string u = UsageText({"fixture", "/home/p/prefs.json", "/opt/assets"});
    EXPECT_TRUE(u.starts_with("Usage: fixture [--headless]"));
    // The two spaces put in front match an option's own entry in the list. The mention in the
    // first line, "[--headless]", follows a bracket and would not count.
    for (const char* o :
         {"--headless", "--seed N", "--prefs FILE", "--assets DIR", "--script FILE", "--seconds S",
          "--screenshot FILE", "--dump FILE", "--level N", "--editor", "--record FILE", "--replay FILE",
          "--fullscreen", "--software-render", "--frame-height N", "--help"})
        EXPECT_NE(u.find(std::string("  ") + o), std::string::npos) << o;
    EXPECT_NE(u.find("(default: /home/p/prefs.json)"), std::string::npos);
    EXPECT_NE(u.find("(default: /opt/assets)"), std::string::npos);
}

}  // namespace
}  // namespace engine
