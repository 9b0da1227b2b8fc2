#pragma once
// Touches, the mouse (which acts as the first touch) and keys. Backends feed events; the game reads the state
// of this frame. Screen positions are window pixels (y down), converted by the main camera.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};       // screen pixels
    Vec2 deltaPosition{};  // moved since the last frame, screen pixels
};

enum class Key : int {
    Unknown = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Up,
    Down,
    Left,
    Right,
    Space,
    Escape,
    Enter,
    Backspace,
    Tab,
    F1,
    Count
};
Key KeyFromName(std::string_view name);  // "C", "UP", "1", "SPACE", ... (case-insensitive)
std::string_view KeyName(Key k);         // the name KeyFromName reads back ("C", "UP", "1", "SPACE")
Key KeyFromSdlKeycode(int32_t sym);      // what the window backend feeds (SDL_Keycode); Unknown for the rest

// One fed event, as a recorder sees it and a replay feeds it back.
struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };
    Kind kind = Kind::TouchDown;
    int id = 0;     // the finger, or the key (as int)
    Vec2 screen{};  // touches only, screen pixels
};

class Input {
  public:
    // This frame's touches: one per finger down or lifted this frame.
    static int TouchCount();
    static const Touch& GetTouch(int i);
    static bool KeyPressed(Key k);  // went down this frame
    static bool KeyHeld(Key k);
    static bool KeyReleased(Key k);

    // While blocked (a modal overlay covers the game) the queries above see no finger and no key; the input
    // system still routes the pointer, which then reaches only the overlay's UI.
    static void SetBlocked(bool on);
    static bool Blocked();
    // This frame's touches whether blocked or not (the input system's own routing).
    static int PointerTouchCount();
    static const Touch& PointerTouch(int i);
    // A key that went down this frame whether blocked or not: an overlay's own buttons are walked by keys
    // too.
    static bool UiKeyPressed(Key k);

    // Feeding, from a backend or the scenario driver. Events take effect at the next frame's start, in the
    // order fed; a finger or key shows at most one change a frame, so a press and a release fed between two
    // frames give a Began (pressed) frame followed by an Ended (released) frame.
    static void FeedTouchDown(int id, Vec2 screen);
    static void FeedTouchMove(int id, Vec2 screen);
    static void FeedTouchUp(int id, Vec2 screen);
    static void FeedKeyDown(Key k);
    static void FeedKeyUp(Key k);
    static void Feed(const InputEvent& e);
    static void Reset();

    // Recording and replaying a run: the observer sees every event fed from then on (backend, script, bot);
    // while live input is blocked, only FeedReplayed reaches the queue. Reset clears both.
    static void SetObserver(std::function<void(const InputEvent&)> observer);
    static void SetLiveInputBlocked(bool blocked);
    static void FeedReplayed(const InputEvent& e);

    // Called by the input system at frame boundaries.
    static void BeginFrame();
    static void EndFrame();
};

}  // namespace engine
