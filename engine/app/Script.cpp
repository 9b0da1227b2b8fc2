/*
 * Turns the text of a scenario script into a list of typed commands and a list of messages that
 * name file and line. ReadScriptFile loads the text; ParseScript walks it line by line, has
 * Tokenize cut a line into words and ParseCommand fill a ScriptCommand from them. Problems travel
 * up as strings, where an empty one means success, so a bad line is reported and skipped while the
 * rest is still checked. Commands that parsed stay in the Script even when others failed, so the
 * returned errors must be looked at before it is run.
 */
#include "engine/app/Script.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/app/Numbers.h"

namespace engine {
namespace {

// Remembers whether the word stood in quotes, since the text alone no longer tells 1 from "1". The
// flag matters to until and expect, which hand it to MakeCondition.
struct Token {
    std::string text;
    bool quoted = false;
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Splits a line into words; "double quotes" keep spaces and '#'; an unquoted '#' ends the line. Returns the
// problem (an unclosed quote), or an empty string; `uncommented` gets the line without its comment.
std::string Tokenize(std::string_view line, std::vector<Token>& out, std::string& uncommented) {
    out.clear();
    size_t i = 0, end = line.size();
    bool inQuote = false;
    // Finds where the comment starts by flipping inQuote at each quote: in 'click "a # b" # c' the
    // first # is text and the second ends the line. Quotes after that point are not counted, so a
    // comment may hold an unpaired one.
    for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '"') inQuote = !inQuote;
        if (line[k] == '#' && !inQuote) {
            end = k;
            break;
        }
    }
    if (inQuote) return "a quote is not closed";
    line = line.substr(0, end);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    // Leading spaces are dropped from `uncommented` alone; the word loop below skips them by
    // itself.
    size_t first = 0;
    while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    uncommented = std::string(line.substr(first));
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        Token t;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // A quote inside a word ('a"') leaves the next one without its pair.
            if (close == std::string_view::npos) return "a quote is not closed";
            // For '"a b"' at i = 0 the closing quote is at 4, so 4 - 0 - 1 = 3 characters are
            // taken. '""' gives an empty word that still counts as an argument.
            t.text = std::string(line.substr(i + 1, close - i - 1));
            t.quoted = true;
            i = close + 1;
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                return "a quoted word must be followed by a space";
        } else {
            // A quote that is not the first character of a word is plain text here: 'x"y"' stays
            // one word with its quotes, and 'x"a b"' splits at the space.
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            t.text = std::string(line.substr(i, j - i));
            i = j;
        }
        out.push_back(std::move(t));
    }
    return {};
}

std::string QuotedWord(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Shown in the unknown-command message; the parser does not read it, so a command added to
// ParseCommand has to be added here by hand.
constexpr std::string_view kCommandList =
    "wait, frames, click, touch down, touch move, touch up, key, pref, until, expect, screenshot, dump, "
    "bot on, bot off";

// Parses one command from its words (the first is the command, already known to be there). Returns the
// problem.
std::string ParseCommand(const std::vector<Token>& w, const std::string& source, ScriptCommand& c) {
    // Command names match in any case; the arguments keep theirs, and messages about an unknown
    // command quote the word as written.
    const std::string cmd = Lower(w[0].text);
    const size_t args = w.size() - 1;
    c.source = source;
    // Puts one quote at each end of the form, so a form that lists alternatives carries the inner
    // quotes itself, as those of touch and bot do.
    auto usage = [&](std::string_view form) {
        return QuotedWord(cmd) + " is written '" + std::string(form) + "'";
    };
    auto seconds = [&](const Token& t, double& out, std::string_view what) -> std::string {
        auto v = text::ParseReal(t.text);
        if (!v || *v < 0)
            return QuotedWord(cmd) + " needs " + std::string(what) + ", got " + QuotedWord(t.text);
        out = *v;
        return {};
    };

    if (cmd == "wait") {
        c.kind = CommandKind::Wait;
        if (args != 1) return usage("wait SECONDS");
        return seconds(w[1], c.seconds, "a number of seconds, 0 or more");
    }
    if (cmd == "frames") {
        c.kind = CommandKind::Frames;
        if (args != 1) return usage("frames N");
        auto v = text::ParseWhole<int64_t>(w[1].text);
        if (!v || *v < 0)
            return "'frames' needs a whole number of frames, 0 or more, got " + QuotedWord(w[1].text);
        c.frames = *v;
        return {};
    }
    if (cmd == "click") {
        c.kind = CommandKind::Click;
        if (args == 0) return usage("click TARGET") + " (a button's node name, node path or label)";
        // Words are joined with one space, so 'click New   Game' looks for "New Game"; quoting the
        // target keeps its inner spaces.
        for (size_t i = 1; i < w.size(); ++i) c.text += (i > 1 ? " " : "") + w[i].text;
        // Matching "" would press the first button without a label: never what the line meant.
        if (c.text.find_first_not_of(" \t") == std::string::npos)
            return usage("click TARGET") + " with a target that is not empty";
        return {};
    }
    if (cmd == "touch") {
        if (args == 0) return usage("touch down X Y', 'touch move X Y' or 'touch up");
        std::string phase = Lower(w[1].text);
        if (phase == "down")
            c.kind = CommandKind::TouchDown;
        else if (phase == "move")
            c.kind = CommandKind::TouchMove;
        else if (phase == "up")
            c.kind = CommandKind::TouchUp;
        else
            return "'touch' is followed by down, move or up, got " + QuotedWord(w[1].text);
        // Without a position hasPoint stays false, which tells a bare 'touch up' from one at 0 0.
        if (c.kind == CommandKind::TouchUp && args == 1) return {};
        // The phase counts as an argument: 'touch down 3 4' has three, with X in w[2] and Y in
        // w[3].
        if (args != 3) {
            return c.kind == CommandKind::TouchUp
                       ? std::string("'touch up' takes nothing or X Y")
                       : "'touch " + phase + "' is written 'touch " + phase + " X Y' (world units)";
        }
        auto x = text::ParseReal(w[2].text), y = text::ParseReal(w[3].text);
        if (!x || !y)
            return "'touch " + phase + "' needs two numbers (world units), got " +
                   QuotedWord(w[2].text + " " + w[3].text);
        c.point = {static_cast<float>(*x), static_cast<float>(*y)};
        c.hasPoint = true;
        return {};
    }
    if (cmd == "key") {
        c.kind = CommandKind::Key;
        if (args != 1) return usage("key NAME");
        c.key = KeyFromName(w[1].text);
        if (c.key == Key::Unknown)
            return "unknown key " + QuotedWord(w[1].text) +
                   " (keys: A to Z, 0 to 9, UP, DOWN, LEFT, RIGHT, SPACE, ESCAPE, ENTER, BACKSPACE, TAB, F1)";
        c.text = w[1].text;
        return {};
    }
    if (cmd == "pref") {
        c.kind = CommandKind::Pref;
        if (args != 2) return usage("pref KEY VALUE");
        c.text = w[1].text;
        auto v = text::ParseWhole<int32_t>(w[2].text);
        if (!v)
            return "'pref " + w[1].text + "' needs a whole number (preferences are integers), got " +
                   QuotedWord(w[2].text);
        c.value = *v;
        return {};
    }
    if (cmd == "until" || cmd == "expect") {
        bool until = cmd == "until";
        c.kind = until ? CommandKind::Until : CommandKind::Expect;
        // Three arguments are QUERY OP VALUE; a fourth, the timeout, is accepted for until alone.
        if (args != 3 && !(until && args == 4)) {
            return until ? usage("until QUERY OP VALUE [TIMEOUT]") + ", e.g. 'until hud.score >= 100 20'"
                         : usage("expect QUERY OP VALUE") + ", e.g. 'expect prefs.sound == 1'";
        }
        if (std::string why = MakeCondition(w[1].text, w[2].text, w[3].text, w[3].quoted, c.condition);
            !why.empty())
            return why;
        // Set before the optional timeout is read, so 'until' without one gets 30 seconds.
        c.seconds = kDefaultUntilTimeout;
        if (args == 4) {
            if (std::string why = seconds(w[4], c.seconds, "a timeout in seconds"); !why.empty()) return why;
            // The shared seconds helper lets 0 through because 'wait 0' is valid, so a zero
            // timeout has to be refused separately.
            if (c.seconds <= 0)
                return "'until' needs a timeout above 0 seconds, got " + QuotedWord(w[4].text);
        }
        return {};
    }
    if (cmd == "screenshot" || cmd == "dump") {
        c.kind = cmd == "dump" ? CommandKind::Dump : CommandKind::Screenshot;
        if (args != 1) return usage(cmd + " FILE");
        // A quoted empty word passes the argument count, so it needs its own check.
        if (w[1].text.empty()) return QuotedWord(cmd) + " needs a file name";
        c.text = w[1].text;
        return {};
    }
    if (cmd == "bot") {
        c.kind = CommandKind::Bot;
        if (args != 1) return usage("bot on' or 'bot off");
        const std::string what = Lower(w[1].text);
        if (what != "on" && what != "off")
            return "'bot' is followed by on or off, got " + QuotedWord(w[1].text);
        c.on = what == "on";
        return {};
    }
    return "unknown command " + QuotedWord(w[0].text) + " (commands: " + std::string(kCommandList) + ")";
}

}  // namespace

// A kind not listed falls into default and counts as taking no time, so a new command that lets
// frames pass must be added here.
bool ScriptCommand::AdvancesTime() const {
    switch (kind) {
        case CommandKind::Wait:
        case CommandKind::Frames:
        case CommandKind::Click:
        case CommandKind::Key:
        case CommandKind::Until:
            return true;
        default:
            return false;
    }
}

std::vector<ScriptError> ParseScript(std::string_view text, std::string_view file, Script& out) {
    out = Script{};
    out.file = std::string(file);
    std::vector<ScriptError> errors;
    std::vector<Token> words;
    int lineNo = 0;
    size_t pos = 0;
    // The <= lets the text after the last newline through, and size + 1 ends the loop. For "a\nb"
    // (size 3) pos goes 0, 2, 4, giving two lines; a text ending in a newline gives one more,
    // empty line, which is skipped.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Files with CRLF line ends leave a '\r' here, since the split is at '\n'.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string source;
        auto report = [&](const std::string& why) {
            errors.push_back({lineNo, std::string(file) + ":" + std::to_string(lineNo) + ": " + why});
        };
        if (std::string why = Tokenize(line, words, source); !why.empty()) {
            report(why);
            continue;
        }
        // Blank and comment-only lines end here, which is what lets ParseCommand read w[0] without
        // checking.
        if (words.empty()) continue;
        // Made anew for each line: ParseCommand may fill part of it before it finds a problem, and
        // a half-filled command must not reach the Script or the next line.
        ScriptCommand c;
        c.line = lineNo;
        if (std::string why = ParseCommand(words, source, c); !why.empty()) {
            report(why);
            continue;
        }
        out.commands.push_back(std::move(c));
    }
    return errors;
}

// Type and size are checked before the file is opened, because opening a pipe can block and a
// device has no useful size. The error_code overloads turn file system failures into messages
// instead of exceptions.
std::string ReadScriptFile(const std::filesystem::path& file, std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return file.string() + ": no such file";
    if (!fs::is_regular_file(st)) return file.string() + ": not a regular file (a script is a text file)";
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return file.string() + ": cannot be read (" + ec.message() + ")";
    // The limit itself is allowed: 1048576 bytes pass, 1048577 do not.
    if (size > kMaxScriptBytes)
        return file.string() + ": " + std::to_string(size) + " bytes, larger than a script may be (" +
               std::to_string(kMaxScriptBytes) + ")";
    std::ifstream in(file, std::ios::binary);
    // Read no more than the limit even if the file grew since it was measured.
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Tests bad() and not fail(), because a file that shrank since it was measured sets the fail
    // bit on a short read; that is accepted, and the resize below cuts the unread zero bytes.
    if (!in.is_open() || in.bad()) return file.string() + ": cannot be read";
    text.resize(static_cast<size_t>(in.gcount()));
    return {};
}

}  // namespace engine
