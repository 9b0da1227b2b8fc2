#pragma once
// Scenario scripts: one command a line, '#' starts a comment (outside "quotes"), blank lines are skipped. The
// whole file is read and checked before anything runs, so a typo on the last line costs no run time.
//
//   wait S                          advance S real seconds
//   frames N                        advance N frames
//   click TARGET                    press and release a button by node name, node path or label (the rest of
//                                   the line, case-insensitive)
//   touch down X Y | touch move X Y | touch up [X Y]    the first finger, in world units
//   key NAME                        a key down for one frame, up on the next
//   pref KEY VALUE                  write a whole-number preference
//   until QUERY OP VALUE [TIMEOUT]  advance frame by frame until it holds (TIMEOUT real seconds, default 30)
//   expect QUERY OP VALUE           fail unless it holds now
//   screenshot FILE | dump FILE     write a PNG | the state dump
//   bot on | bot off                hand the first finger to the application's autopilot, which plays on from
//                                   the screen shown (menus included) | take it back: the autopilot's finger
//                                   lifts at once, so the script's next touch starts fresh. While the
//                                   autopilot has it, touch and click lines fail; keys still go in.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Query.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

enum class CommandKind {
    Wait,
    Frames,
    Click,
    TouchDown,
    TouchMove,
    TouchUp,
    Key,
    Pref,
    Until,
    Expect,
    Screenshot,
    Dump,
    Bot
};

struct ScriptCommand {
    CommandKind kind = CommandKind::Wait;
    int line = 0;           // 1-based line in the file
    std::string source;     // the line as written, without its comment
    double seconds = 0;     // wait; until's timeout
    int64_t frames = 0;     // frames
    std::string text;       // click's target, pref's key, the file of screenshot and dump
    Vec2 point{};           // touch, in world units
    bool hasPoint = false;  // touch up may name where the finger lifts
    Key key = Key::Unknown;
    int32_t value = 0;    // pref
    bool on = false;      // bot: on (the autopilot takes the finger) or off
    Condition condition;  // until, expect

    // wait, frames, click, key and until let game time pass.
    bool AdvancesTime() const;
};

struct Script {
    std::string file;  // as given, for messages
    std::vector<ScriptCommand> commands;
};

struct ScriptError {
    int line = 0;
    std::string message;  // "file:line: problem"
};

// Parses the text of a script; every bad line is reported (not only the first). `file` is used in messages.
std::vector<ScriptError> ParseScript(std::string_view text, std::string_view file, Script& out);

// A script is a small text file: anything larger is a mistake (a device, a log given by accident).
inline constexpr std::uintmax_t kMaxScriptBytes = 1u << 20;
// Reads a script's text from a regular file of at most kMaxScriptBytes; returns the problem ("FILE: ..."), or
// an empty string.
std::string ReadScriptFile(const std::filesystem::path& file, std::string& text);

inline constexpr double kDefaultUntilTimeout = 30.0;

}  // namespace engine
