/*
 * Plays a parsed script against the running application. Run takes the commands in order and lets
 * time pass only through the runner's Step, so between commands the game stands still. Touches and
 * keys are fed to the input queue and reach the game in the next frame that runs. Two outcomes
 * travel separately: a status, which ends the script as failed, and a stopped flag, which means
 * the run itself ended and still counts as passed. The driver tracks whether the first finger is
 * down and who holds it, so that a script and the autopilot never both use it.
 */
#include "engine/app/Driver.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "engine/app/Dump.h"
#include "engine/app/Replay.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// Ignores case byte by byte. The casts matter because std::tolower is undefined for the negative
// values a plain char can hold.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Less than a millisecond: what a frame of accumulated float steps may fall short of a whole number of
// seconds.
constexpr double kTimeSlack = 1e-4;

// Three significant digits: 2.03333 reads "2.03 s" and 0.5 reads "0.5 s".
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g s", s);
    return buf;
}

}  // namespace

// Stops at the first command that lets time pass: of "pref, wait, pref" only the first pref is
// written here. Run uses the same AdvancesTime test to skip exactly these lines, so the two must
// change together or a pref is written twice or not at all.
void Driver::ApplyStartPrefs(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        if (c.AdvancesTime()) break;
        if (c.kind == CommandKind::Pref) Prefs::SetInt(c.text, c.value);
    }
}

bool Driver::Advance(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i)
        if (!runner_.Step()) return false;
    return true;
}

bool Driver::AdvanceSeconds(double seconds) {
    double until = runner_.RealSeconds() + seconds;
    while (runner_.RealSeconds() < until - kTimeSlack)
        if (!runner_.Step()) return false;
    return true;
}

// Hands back kFailed so that callers can report and return in one statement. The detail may be
// empty or span lines; a line end is added only where it lacks one.
int Driver::Fail(const ScriptCommand& c, const std::string& detail) {
    err_ << script_.file << ":" << c.line << ": failed: " << c.source << "\n" << detail;
    if (!detail.empty() && detail.back() != '\n') err_ << "\n";
    err_.flush();
    return kFailed;
}

// `status` is written only on failure, so callers set it to kPassed first. The point is taken at
// depth 0.
bool Driver::ToScreen(const ScriptCommand& c, Vec2 world, Vec2& screen, int& status) {
    Camera* cam = Camera::Main();
    if (!cam) {
        status = Fail(c, "  there is no main camera to place the finger with");
        return false;
    }
    screen = cam->WorldToScreen({world.x, world.y, 0});
    return true;
}

bool Driver::FingerFree(const ScriptCommand& c, int& status) {
    if (!botHasFinger_) return true;
    status = Fail(c, "  the autopilot has the first finger (add 'bot off' first)");
    return false;
}

int Driver::HandOver(const ScriptCommand& c) {
    // Script and autopilot both use finger 0, so a touch still held by the script would get mixed
    // up with the autopilot's own.
    if (c.on && fingerDown_)
        return Fail(c,
                    "  the first finger is still down (add 'touch up' before handing it to the autopilot)");
    if (std::string why = runner_.Autopilot(c.on); !why.empty()) return Fail(c, "  " + why);
    // Changed only once the runner has agreed; a refused handover leaves the holder as it was.
    botHasFinger_ = c.on;
    return kPassed;
}

// Presses for one frame and releases for the next, so a click costs two frames. The finger is up
// again afterwards, which is why `fingerDown_` is not touched.
int Driver::Click(const ScriptCommand& c, bool& stopped) {
    if (int status = kPassed; !FingerFree(c, status)) return status;
    if (fingerDown_) return Fail(c, "  the first finger is still down (add 'touch up' before clicking)");
    std::vector<UiButton*> buttons;
    UiRouter::ActiveButtons(buttons);
    UiButton* target = nullptr;
    // The first match in the router's order wins. Disabled buttons are passed over, so one does
    // not hide a usable button of the same name, but the failure text below does list them.
    for (UiButton* b : buttons) {
        if (!b->interactable) continue;
        if (SameText(b->node().name(), c.text) || SameText(b->node().Path(), c.text) ||
            SameText(b->Label(), c.text)) {
            target = b;
            break;
        }
    }
    if (!target) {
        std::string list;
        for (UiButton* b : buttons) {
            list += "\n    " + b->node().name() + "  (" + b->node().Path();
            if (std::string l = b->Label(); !l.empty()) list += ", label \"" + l + "\"";
            if (!b->interactable) list += ", not interactable";
            list += ")";
        }
        return Fail(c, "  no active, interactable button has the name, path or label '" + c.text +
                           "'\n  buttons:" + (list.empty() ? std::string(" none are active") : list));
    }
    // A button without a rectangle is pressed at its node's position.
    auto* rect = target->node().GetComponent<UiRect>();
    Vec2 world = rect ? rect->CenterWorld() : target->node().position().xy();
    Vec2 screen;
    int status = kPassed;
    if (!ToScreen(c, world, screen, status)) return status;
    Input::FeedTouchDown(0, screen);
    // The game needs a frame that sees the finger down before the release is fed. If the run ends
    // here, `stopped` tells Run, and the click is not a failure.
    if (!runner_.Step()) {
        stopped = true;
        return kPassed;
    }
    Input::FeedTouchUp(0, screen);
    stopped = !runner_.Step();
    return kPassed;
}

int Driver::Until(const ScriptCommand& c, bool& stopped) {
    const double start = runner_.RealSeconds();
    int64_t frames = 0;
    // The condition is tested before the time and before any frame. One that already holds costs
    // no frame, and one that comes true on the very frame that reaches the limit still passes.
    while (true) {
        // Checked every frame, so against the one part of the state it looks at; a failure is told from the
        // whole state (a missing key lists what there is).
        ConditionResult r = Evaluate(runner_.StateOf(c.condition.path.front()), c.condition);
        if (r.holds) return kPassed;
        double waited = runner_.RealSeconds() - start;
        if (waited >= c.seconds - kTimeSlack) {
            // No frame has run since the failed test, so the full state describes the same moment.
            r = Evaluate(runner_.State(), c.condition);
            return Fail(c, "  expected: " + c.condition.Text() + " within " + Seconds(c.seconds) +
                               "\n  actual:   " + c.condition.query + " = " + r.actual + " after " +
                               Seconds(waited) + " (" + std::to_string(frames) + " frames)");
        }
        if (!runner_.Step()) {
            stopped = true;
            return kPassed;
        }
        ++frames;
    }
}

int Driver::Run() {
    bool started = false;  // the pref lines before the first time-passing command were written at start-up
    bool stopped = false;
    size_t i = 0;
    // `i` lives outside the loop because the message about a stopped run needs it.
    for (; i < script_.commands.size() && !stopped; ++i) {
        const ScriptCommand& c = script_.commands[i];
        if (c.AdvancesTime()) started = true;
        int status = kPassed;
        switch (c.kind) {
            case CommandKind::Wait:
                stopped = !AdvanceSeconds(c.seconds);
                break;
            case CommandKind::Frames:
                stopped = !Advance(c.frames);
                break;
            case CommandKind::Click:
                status = Click(c, stopped);
                break;
            case CommandKind::TouchDown:
            case CommandKind::TouchMove:
            case CommandKind::TouchUp: {
                // A touch line without a point stays where the finger last was, so a plain "touch
                // up" lifts it in place.
                Vec2 screen = fingerAt_;
                if (!FingerFree(c, status)) break;
                if (c.hasPoint && !ToScreen(c, c.point, screen, status)) break;
                if (c.kind == CommandKind::TouchDown) {
                    if (fingerDown_) {
                        status = Fail(c, "  the first finger is already down (add 'touch up' first)");
                        break;
                    }
                    // Only queued: no frame runs for a touch line. A down and an up with nothing
                    // that passes time between them reach the game in the same frame.
                    Input::FeedTouchDown(0, screen);
                    fingerDown_ = true;
                } else if (!fingerDown_) {
                    status = Fail(c, "  the first finger is not down (add 'touch down X Y' first)");
                    break;
                } else if (c.kind == CommandKind::TouchMove) {
                    Input::FeedTouchMove(0, screen);
                } else {
                    Input::FeedTouchUp(0, screen);
                    fingerDown_ = false;
                }
                // Reached only when the touch was fed; the failing branches leave the last
                // position alone.
                fingerAt_ = screen;
                break;
            }
            case CommandKind::Key:
                // Down for one frame and up on the next, so that two key lines in a row are two presses.
                Input::FeedKeyDown(c.key);
                stopped = !runner_.Step();
                Input::FeedKeyUp(c.key);
                if (!stopped) stopped = !runner_.Step();
                break;
            case CommandKind::Pref:
                // Earlier pref lines were done by ApplyStartPrefs, and a recording holds them in
                // its header. A later change happens in mid-run, so the recorder has to note it
                // for playback.
                if (started) {
                    Prefs::SetInt(c.text, c.value);
                    if (Recorder* r = Recorder::Active()) r->NotePref(c.text, c.value);
                }
                break;
            case CommandKind::Until:
                status = Until(c, stopped);
                break;
            case CommandKind::Expect: {
                // Looks at the state as it is now and runs no frame; Until is the variant that
                // waits.
                ConditionResult r = Evaluate(runner_.State(), c.condition);
                if (!r.holds)
                    status = Fail(c, "  expected: " + c.condition.Text() +
                                         "\n  actual:   " + c.condition.query + " = " + r.actual);
                break;
            }
            case CommandKind::Screenshot:
                if (std::string why = runner_.Screenshot(c.text); !why.empty()) status = Fail(c, "  " + why);
                break;
            case CommandKind::Dump:
                if (std::string why = WriteTextFile(c.text, FormatDump(runner_.State())); !why.empty())
                    status = Fail(c, "  " + why);
                break;
            case CommandKind::Bot:
                status = HandOver(c);
                break;
        }
        if (status != kPassed) return status;
    }
    if (stopped) {
        // The loop adds one to `i` before it sees `stopped`, so the interrupted command is at i -
        // 1. If the third of five commands was cut short, `i` is 3, the message names index 2, and
        // `rest` is 2.
        const ScriptCommand& at = script_.commands[i - 1];
        size_t rest = script_.commands.size() - i;
        err_ << script_.file << ":" << at.line << ": the run ended during '" << at.source << "' ("
             << runner_.StopReason() << ")";
        if (rest)
            err_ << "; " << rest << (rest == 1 ? " later command was" : " later commands were") << " not run";
        err_ << "\n";
    }
    return kPassed;
}

}  // namespace engine
