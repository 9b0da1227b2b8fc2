#include "engine/app/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "engine/app/FrameLoop.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"

namespace engine {

namespace {
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to drivers that show nothing when no display answers; those are no window to us, unless the
// user asked for one of them by name.
bool ShowsNothing(const char* driver) {
    if (!driver) return true;
    std::string_view d(driver);
    if (d != "offscreen" && d != "dummy") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !(asked && d == asked);
}
}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(const WindowSettings& settings, std::string& why) {
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    // Without a Wayland display there is no point probing for one (and its library complains on stderr).
    if (!Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A touch screen's fingers arrive as fingers only; the mouse is turned into the first finger here, not by
    // SDL.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    const std::string display = std::string("the display '") +
                                std::getenv(Set("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY") + "'";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = display + " cannot be opened (" + SDL_GetError() + ")";
        return nullptr;
    }
    if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
        why = display + " cannot be opened (only a video driver that shows nothing started)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = settings.width,
        height = settings.height;
    SDL_Rect bounds{};
    if (settings.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        // Made where the display is and as large: a window manager makes it fullscreen as asked, and without
        // one (a bare X server, Xvfb) the window keeps the size it is made at while SDL takes it for the
        // display's, so a window made smaller would show only a strip of the letterboxed picture.
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    } else {
        // The default size, or the one left on a larger screen, may be taller than this display: the bottom
        // of the picture (the bomb button, the shop's buttons) would be out of reach.
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        std::tie(width, height) = FitInside(settings.width, settings.height, usable.w, usable.h);
        if (width != settings.width || height != settings.height)
            Log::Message("window: " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                         " does not fit the display's " + std::to_string(usable.w) + "x" +
                         std::to_string(usable.h) + "; opens at " + std::to_string(width) + "x" +
                         std::to_string(height));
    }
    SDL_Window* w = SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags);
    if (!w) {
        why = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, kMinWidth, kMinHeight);
    auto b = std::unique_ptr<SdlBackend>(new SdlBackend(w));
    b->UpdateScreenSize();
    b->UpdateFramePeriod();
    return b;
}

std::pair<int, int> SdlBackend::FitInside(int w, int h, int maxW, int maxH) {
    if (maxW <= 0 || maxH <= 0 || w <= 0 || h <= 0 || (w <= maxW && h <= maxH)) return {w, h};
    // Whole numbers: the side that limits takes the display's length exactly.
    const int64_t W = w, H = h;
    const bool heightLimits = W * maxH <= H * maxW;
    const int fitW = heightLimits ? static_cast<int>(W * maxH / H) : maxW;
    const int fitH = heightLimits ? maxH : static_cast<int>(H * maxW / W);
    return {std::max(kMinWidth, fitW), std::max(kMinHeight, fitH)};
}

SdlBackend::SdlBackend(SDL_Window* w) : window_(w) {}

SdlBackend::~SdlBackend() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::pair<int, int> SdlBackend::WindowedSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

Vec2 SdlBackend::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Input positions are window coordinates, so the camera letterboxes in the same units; the renderer scales to
// the drawable's pixels on high-DPI screens.
void SdlBackend::UpdateScreenSize() {
    Vec2 s = WindowSize();
    Camera::SetScreenSize(static_cast<int>(s.x), static_cast<int>(s.y));
}

// The display the window is on (or mostly on); asked again when the window moves to another one.
void SdlBackend::UpdateFramePeriod() {
    SDL_DisplayMode mode{};
    int hz = 0;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0) hz = mode.refresh_rate;
    if (hz <= 0) {
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    }
    const double period = FramePeriodFor(hz);
    if (period != framePeriod_ || lastCounter_ == 0)
        Log::Message("window: frames paced to " + std::to_string(hz > 0 ? hz : kUnknownRefreshHz) + " Hz" +
                     (hz > 0 ? "" : " (the display does not report its refresh rate)"));
    framePeriod_ = period;
}

int SdlBackend::TouchIdFor(int64_t finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 1;  // 0 is the mouse
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [f, used] : fingers_)
            if (used == id) {
                taken = true;
                ++id;
            }
    }
    fingers_[finger] = id;
    return id;
}

// Focus went elsewhere: a held finger will never see its release, so lift it where it was.
void SdlBackend::ReleaseAllFingers() {
    if (mouseDown_) Input::FeedTouchUp(0, mouseAt_);
    mouseDown_ = false;
    for (auto& [f, id] : fingers_) Input::FeedTouchUp(id, fingerAt_[id]);
    fingers_.clear();
    fingerAt_.clear();
}

bool SdlBackend::Handle(const SDL_Event& e) {
    if (gamepads_.Handle(e)) return true;
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateScreenSize();
                    RenderBackend::WindowExposed();  // a new window surface, blank until presented
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    RenderBackend::WindowExposed();
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    UpdateFramePeriod();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseAllFingers();
                    Platform::SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Platform::SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    ReleaseAllFingers();
                    Platform::SetFocus(false);
                    Audio::SetHiddenMute(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    Audio::SetHiddenMute(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseAt_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            mouseDown_ = true;
            Input::FeedTouchDown(0, mouseAt_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseAt_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            Input::FeedTouchMove(0, mouseAt_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseAt_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            mouseDown_ = false;
            Input::FeedTouchUp(0, mouseAt_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window.
            Vec2 size = WindowSize();
            Vec2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
            int id = TouchIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            fingerAt_[id] = at;
            if (e.type == SDL_FINGERDOWN) {
                Input::FeedTouchDown(id, at);
            } else if (e.type == SDL_FINGERMOTION) {
                Input::FeedTouchMove(id, at);
            } else {
                Input::FeedTouchUp(id, at);
                fingers_.erase(e.tfinger.fingerId);
                fingerAt_.erase(id);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat) Input::FeedKeyDown(KeyFromSdlKeycode(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            Input::FeedKeyUp(KeyFromSdlKeycode(e.key.keysym.sym));
            break;
        default:
            break;
    }
    return true;
}

bool SdlBackend::PollEvents() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e))
        if (!Handle(e)) keepGoing = false;
    return keepGoing;
}

float SdlBackend::NextFrameDelta() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastCounter_ == 0) {
        lastCounter_ = now;
        return FrameLoop::kHeadlessStep;  // the first frame has no previous one to measure from
    }
    double dt = static_cast<double>(now - lastCounter_) / freq;
    work_.Add(dt * 1000.0);
    if (dt < framePeriod_) {
        SDL_Delay(static_cast<Uint32>((framePeriod_ - dt) * 1000.0));
        now = SDL_GetPerformanceCounter();
        dt = static_cast<double>(now - lastCounter_) / freq;
    }
    lastCounter_ = now;
    between_.Add(dt * 1000.0);
    return static_cast<float>(dt > kMaxDelta ? kMaxDelta : dt);
}

std::string SdlBackend::FrameTimeSummary() const {
    return "window: " + std::to_string(between_.Count()) + " frames; between frames " + between_.Summary() +
           "; work of a frame " + work_.Summary();
}

}  // namespace engine
