#pragma once
// Recording a run and playing it back. A record holds what makes a run what it is: the seed, the options that
// change the game (level, editor mode), the preferences it started from, every input event with the frame it
// reached the game in, the preference writes a script made on the way, and each frame's time step where it
// was not the fixed headless one (a window's real clock). Played back, the same frames run with the same
// input on the same clock, so the run ends in the same state, whether it was recorded in a window or
// headless.
//
// The file is JSON lines, version 1:
//   {"kind": "input-replay", "version": 1, "program": "...", "seed": 7, "args": ["--level=3"],
//    "prefs": {"coin": 120, ...}}
//   {"f": 12, "dt": 0.0171, "in": [["down", 0, 0.5, 0.75], ["move", 0, 0.5, 0.7], ["up", 0, 0.5, 0.7],
//                                  ["keydown", "UP"], ["keyup", "UP"]], "prefs": [["coin", 50]]}
//   ...
//   {"end": 3600}
// A frame line is written only for frames with input, a preference write or a time step of their own. Touch
// positions are fractions of the letterboxed game area (0..1 across, 0..1 down), so a record made in a window
// of any size plays back in another size or headless.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

inline constexpr int kReplayVersion = 1;

struct ReplayHeader {
    std::string program;
    uint64_t seed = 0;
    std::vector<std::string> args;         // options that shape the game, as the command line gives them
    std::map<std::string, int32_t> prefs;  // the preferences the run started from
};

class Recorder {
  public:
    // Opens FILE for writing and writes the header; nullptr with `why` when it cannot be written there.
    static std::unique_ptr<Recorder> Open(const std::filesystem::path& file, const ReplayHeader& header,
                                          std::string& why);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The recorder of the running app, if any (the script driver reports its preference writes to it).
    static Recorder* Active();

    void NotePref(const std::string& key, int32_t value);
    // Writes what was fed since the previous call as frame `frame`'s input, with its time step.
    void EndOfInput(int64_t frame, float dt);
    // Writes the end line; false with `why` when the file could not be written completely.
    bool Close(int64_t frames, std::string& why);

  private:
    Recorder() = default;
    std::filesystem::path file_;
    std::ofstream out_;
    nlohmann::json pendingInput_ = nlohmann::json::array();
    nlohmann::json pendingPrefs_ = nlohmann::json::array();
    bool closed_ = false;
};

class Replay {
  public:
    // Reads a record; nothing with `why` naming the file, line and field when it is damaged or of another
    // version.
    static std::optional<Replay> Load(const std::filesystem::path& file, std::string& why);

    const ReplayHeader& header() const { return header_; }
    int64_t frames() const { return frames_; }
    bool finished() const { return finished_; }  // false: the recorded run never wrote its end line

    // Feeds frame `frame`'s input and preference writes; returns its time step.
    float Apply(int64_t frame) const;

  private:
    struct Frame {
        float dt = 0;
        bool hasDt = false;
        struct Event {
            InputEvent event;
            double u = 0, v = 0;  // a touch's position as fractions of the game area
        };
        std::vector<Event> input;
        std::vector<std::pair<std::string, int32_t>> prefs;
    };
    ReplayHeader header_;
    std::map<int64_t, Frame> lines_;
    int64_t frames_ = 0;
    bool finished_ = false;
};

}  // namespace engine
