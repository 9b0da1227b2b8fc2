#pragma once
// The scenario driver: runs a parsed script against the running application, command by command. Input goes
// in through the same queue the window feeds (Input::Feed*), so scripted clicks and touches take the normal
// routing.
#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/app/Script.h"

namespace engine {

// What the driver needs from the application.
class FrameRunner {
  public:
    virtual ~FrameRunner() = default;
    // Runs one frame. False, without running one, once the run is over (quit asked, --seconds reached).
    virtual bool Step() = 0;
    // Real (unscaled) seconds of game time run so far.
    virtual double RealSeconds() const = 0;
    // The state dump as `dump` writes it.
    virtual nlohmann::json State() = 0;
    // A state holding at least what lies under top-level `key`, the same as State() has there; cheaper to
    // build when the application can leave out the rest.
    virtual nlohmann::json StateOf(std::string_view key) {
        (void)key;
        return State();
    }
    // Writes a PNG of the current frame; returns the problem, or an empty string.
    virtual std::string Screenshot(const std::filesystem::path& file) = 0;
    // Why Step returned false ("--seconds 5 reached", "the window was closed").
    virtual std::string StopReason() const = 0;
    // Hands the first finger to the application's autopilot (true) or takes it back (false), lifting the
    // autopilot's finger before the call returns. Returns the problem, or an empty string.
    virtual std::string Autopilot(bool /*on*/) {
        return "this program has no autopilot to hand the finger to";
    }
};

class Driver {
  public:
    // Exit statuses of a run.
    static constexpr int kPassed = 0, kFailed = 1;

    Driver(const Script& script, FrameRunner& runner, std::ostream& err)
        : script_(script), runner_(runner), err_(err) {}

    // Writes the pref lines that come before the first command that lets time pass; the game is not built
    // yet.
    static void ApplyStartPrefs(const Script& script);

    // Runs every command (the start-up pref lines are skipped, they are done). Returns kPassed when the
    // script ends or the run stops first, kFailed after writing what failed to `err`.
    int Run();

  private:
    bool Advance(int64_t frames);         // false when the run stopped
    bool AdvanceSeconds(double seconds);  // ditto
    int Fail(const ScriptCommand& c, const std::string& detail);
    // The screen point of a world point, through the main camera; false (with a failure) when there is none.
    bool ToScreen(const ScriptCommand& c, Vec2 world, Vec2& screen, int& status);
    int Click(const ScriptCommand& c, bool& stopped);
    int Until(const ScriptCommand& c, bool& stopped);
    int HandOver(const ScriptCommand& c);
    // A failure when the autopilot has the first finger: touch and click lines would fight it for it.
    bool FingerFree(const ScriptCommand& c, int& status);

    const Script& script_;
    FrameRunner& runner_;
    std::ostream& err_;
    bool fingerDown_ = false;
    Vec2 fingerAt_{};            // screen
    bool botHasFinger_ = false;  // since a 'bot on' line, until a 'bot off'
};

}  // namespace engine
