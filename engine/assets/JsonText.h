#pragma once
// Parsing JSON text into a value, with one message a designer can act on instead of an exception: a syntax
// error names its line and column, a number no double can hold ("1e400") names the field it stands in
// ("dataGame.Mana", "lsInfo[2].Grid[0].listEnemy[3].Health"), and nesting deeper than any asset needs is
// refused before it can exhaust the stack. Header-only on purpose: the build-time tools that do not link
// the engine (the sound synthesiser) read their files the same way.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kMaxJsonDepth = 64;

namespace jsontext {

// Where the parser is: one frame per open object (the last key read) or list (the index of the next item).
struct Frame {
    bool list = false;
    std::size_t index = 0;
    std::string key;
};

inline std::string PathOf(const std::vector<Frame>& frames) {
    std::string path;
    for (const Frame& f : frames) {
        if (f.list) {
            path += "[" + std::to_string(f.index) + "]";
        } else if (!f.key.empty()) {
            if (!path.empty()) path += ".";
            path += f.key;
        }
    }
    return path;
}

struct TooDeep {};

}  // namespace jsontext

inline bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    using Event = nlohmann::json::parse_event_t;
    std::vector<jsontext::Frame> frames;
    auto itemDone = [&frames] {
        if (!frames.empty() && frames.back().list) ++frames.back().index;
    };
    const nlohmann::json::parser_callback_t track = [&](int depth, Event event, nlohmann::json& parsed) {
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                if (depth >= kMaxJsonDepth) throw jsontext::TooDeep{};
                frames.push_back({event == Event::array_start, 0, {}});
                break;
            case Event::key:
                if (!frames.empty()) frames.back().key = parsed.is_string() ? parsed.get<std::string>() : "";
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames.empty()) frames.pop_back();
                itemDone();
                break;
            case Event::value:
                itemDone();
                break;
        }
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), track);
        return true;
    } catch (const jsontext::TooDeep&) {
        const std::string at = jsontext::PathOf(frames);
        error = (at.empty() ? std::string() : at + ": ") + "nested more than " +
                std::to_string(kMaxJsonDepth) + " levels deep";
    } catch (const nlohmann::json::parse_error& e) {
        // A line and a column are what a designer can act on. e.byte counts from 1 and points at the
        // offending character.
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        // The parser's own words after its position ("syntax error while parsing value - invalid literal;
        // ...").
        const std::string what = e.what();
        std::size_t at = what.find("column ");
        at = at == std::string::npos ? std::string::npos : what.find(": ", at);
        const std::string reason = at == std::string::npos ? std::string() : " (" + what.substr(at + 2) + ")";
        error =
            "line " + std::to_string(line) + ", column " + std::to_string(col) + ": not valid JSON" + reason;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("number overflow parsing '1e400'"), or whatever else the library
        // may throw: the field it stood in, and the library's words without its tag.
        std::string what = e.what();
        if (auto tag = what.find("] "); tag != std::string::npos) what = what.substr(tag + 2);
        if (what.starts_with("number overflow parsing ")) {
            what = "number " + what.substr(std::string_view("number overflow parsing ").size()) +
                   " is too large for any number the game reads";
        }
        const std::string at = jsontext::PathOf(frames);
        error = (at.empty() ? std::string() : at + ": ") + what;
    }
    out = nlohmann::json();
    return false;
}

}  // namespace engine
