#pragma once
// Game controllers, hot-plugged, played through the keys the game already reads: the left stick and the d-pad
// hold W A S D, A holds space (normal speed), B presses B (the bomb) and START presses P (pause and resume).
// Several controllers may be plugged in at once; a key stays down while any of them holds it, and pulling a
// controller out lets go of everything it held.
#include <bitset>
#include <map>
#include <memory>

#include "engine/input/Input.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Gamepads {
  public:
    // A stick tilted less than this (of its full travel) steers nothing, so a worn stick resting off centre
    // does not drift the ship.
    static constexpr float kDeadZone = 0.25f;

    // Starts SDL's game controller subsystem; without it (no joystick support) the game simply has no
    // gamepad.
    Gamepads();
    ~Gamepads();  // closes the controllers and the subsystem
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Opens, closes and reads controllers; false for an event that is not a controller's.
    bool Handle(const SDL_Event& e);
    int Connected() const { return static_cast<int>(pads_.size()); }

    // The steering keys a stick position holds (x right, y down, each -1..1 as SDL reports it).
    static std::bitset<static_cast<size_t>(Key::Count)> StickKeys(float x, float y);

  private:
    using Keys = std::bitset<static_cast<size_t>(Key::Count)>;
    struct CloseController {
        void operator()(_SDL_GameController* c) const;
    };
    struct Pad {
        std::unique_ptr<_SDL_GameController, CloseController> controller;
        float stickX = 0, stickY = 0;
        Keys buttons;  // keys held by buttons and the d-pad
    };
    void Open(int deviceIndex);
    void FeedChanges();

    bool started_ = false;
    std::map<int, Pad> pads_;  // by SDL joystick instance id
    Keys fed_;                 // the keys down as the input last heard from us
};

}  // namespace engine
