#pragma once
// The desktop window: 9:16, resizable, high-DPI aware, the picture letterboxed inside by the camera. Frames
// run on the real clock. The mouse is the first finger (touch 0): button down, motion while down, button up;
// real touch screens add further fingers (1, 2, ...). Keys go to the input as keys, and so do gamepads (see
// Gamepad.h); Escape is a key like the others (the menus' back key, the pause key in play). Closing the
// window quits.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/app/Backend.h"
#include "engine/app/FrameTimes.h"
#include "engine/app/Gamepad.h"
#include "engine/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowSettings {
    std::string title;
    int width = 540, height = 960;
    bool fullscreen = false;  // the desktop's size, letterboxed
};

class SdlBackend final : public Backend {
  public:
    // Initialises SDL's video and opens the window; nullptr (with `why` filled) when there is no display or
    // the window cannot be made, so the caller can run headless instead.
    static std::unique_ptr<SdlBackend> Open(const WindowSettings& settings, std::string& why);
    ~SdlBackend() override;  // closes the window and SDL's video
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    SDL_Window* window() const { return window_; }
    // The window's size when not fullscreen, in window units.
    std::pair<int, int> WindowedSize() const;
    bool headless() const override { return false; }
    bool PollEvents() override;
    float NextFrameDelta() override;

    // Turns one SDL event into input (public for the fixture that replays a drag through SDL's queue).
    // Returns false for an event that asks to quit.
    bool Handle(const SDL_Event& e);

    // The frames so far, for the log at the end of a run: how many, the time between them and the work of
    // each (the frame and its present, without the pacing sleep), as median, 99th percentile and worst.
    std::string FrameTimeSummary() const;

    // The longest frame the clock reports: after a stall (a window drag, a breakpoint) the game steps on
    // instead of jumping.
    static constexpr float kMaxDelta = 0.1f;
    // Frames never come faster than the display shows them, so a display without vsync does not spin a core:
    // the period of a display refreshing `refreshHz` times a second, 60 Hz when it does not say.
    static constexpr int kUnknownRefreshHz = 60;
    static double FramePeriodFor(int refreshHz) {
        return 1.0 / (refreshHz > 0 ? refreshHz : kUnknownRefreshHz);
    }

    // A window asked for at w × h that must fit inside a display area of maxW × maxH (both 0 or less: nothing
    // known of the display): the same shape, shrunk until it fits, never below the window's smallest size.
    static constexpr int kMinWidth = 90, kMinHeight = 160;
    static std::pair<int, int> FitInside(int w, int h, int maxW, int maxH);

  private:
    explicit SdlBackend(SDL_Window* w);
    Vec2 WindowSize() const;
    void UpdateScreenSize();
    int TouchIdFor(int64_t finger, bool create);
    void ReleaseAllFingers();
    void UpdateFramePeriod();

    SDL_Window* window_ = nullptr;
    bool mouseDown_ = false;
    Vec2 mouseAt_{};
    std::map<int64_t, int> fingers_;  // SDL finger -> our touch id (1, 2, ...)
    std::map<int, Vec2> fingerAt_;
    uint64_t lastCounter_ = 0;
    double framePeriod_ = FramePeriodFor(0);
    Gamepads gamepads_;
    FrameTimes between_, work_;
};

}  // namespace engine
