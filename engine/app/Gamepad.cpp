/*
 * Turns SDL controller events into key presses and releases for Input. Handle updates the stored
 * buttons or stick of the pad an event names, then FeedChanges merges all pads into one key set
 * and sends Input just the differences from fed_, the set it sent last. Handle must therefore see
 * add events before a pad's button and axis events count; those from an id not in pads_ change
 * nothing.
 */
#include "engine/app/Gamepad.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The enum value doubles as the bit index, which lets FeedChanges cast an index straight back to a
// Key.
size_t Bit(Key k) {
    return static_cast<size_t>(k);
}

Key KeyForButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Space;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::B;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::P;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::W;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::S;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::A;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::D;
        default:
            return Key::Unknown;
    }
}

// The int16 range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and 32767
// exactly 1.
float AxisValue(int16_t raw) {
    return raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f;
}
}  // namespace

void Gamepads::CloseController::operator()(_SDL_GameController* c) const {
    SDL_GameControllerClose(c);
}

Gamepads::Gamepads() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) Log::Message(std::string("No gamepads: ") + SDL_GetError());
    // Controllers already plugged in announce themselves with a device-added event each, so nothing is opened
    // here.
}

Gamepads::~Gamepads() {
    // Members are destroyed after this body, so without the clear the controllers would be closed
    // after their subsystem had quit.
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepads::Keys Gamepads::StickKeys(float x, float y) {
    Keys k;
    // Each axis on its own, so a diagonal tilt holds two keys the way two fingers on the keyboard do.
    if (x <= -kDeadZone) k.set(Bit(Key::A));
    // The edge counts as tilted: raw 8192 gives just over 0.25 and holds D, 8191 falls just short.
    if (x >= kDeadZone) k.set(Bit(Key::D));
    if (y <= -kDeadZone) k.set(Bit(Key::W));
    if (y >= kDeadZone) k.set(Bit(Key::S));
    return k;
}

void Gamepads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        const char* name = SDL_JoystickNameForIndex(deviceIndex);
        Log::Message(std::string("Gamepad '") + (name ? name : "unnamed") +
                     "' is not a known game controller; it is left unused");
        return;
    }
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Message(std::string("Gamepad cannot be opened: ") + SDL_GetError());
        return;
    }
    // The device index shifts as controllers come and go; the instance id stays with this one and
    // is what later events carry.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (pads_.count(id)) {  // announced twice (present at start and added): keep the first
        // SDL counts opens of the same device, so this drops just the second reference.
        SDL_GameControllerClose(c);
        return;
    }
    pads_[id].controller.reset(c);
    const char* name = SDL_GameControllerName(c);
    Log::Message(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

void Gamepads::FeedChanges() {
    Keys want;
    // Buttons and stick are kept apart until here, so letting go of the d-pad's W leaves a W held
    // by the stick down.
    for (auto& [id, pad] : pads_) want |= pad.buttons | StickKeys(pad.stickX, pad.stickY);
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == fed_[i]) continue;
        if (want[i])
            Input::FeedKeyDown(static_cast<Key>(i));
        else
            Input::FeedKeyUp(static_cast<Key>(i));
    }
    fed_ = want;
}

bool Gamepads::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here the event carries an instance id, not a device index; erasing the pad also
            // closes its controller.
            if (pads_.erase(e.cdevice.which)) {
                Log::Message("Gamepad disconnected");
                FeedChanges();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            const Key k = KeyForButton(e.cbutton.button);
            if (it == pads_.end() || k == Key::Unknown) break;
            it->second.buttons.set(Bit(k), e.type == SDL_CONTROLLERBUTTONDOWN);
            FeedChanges();
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) break;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                it->second.stickX = AxisValue(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                it->second.stickY = AxisValue(e.caxis.value);
            else
                break;
            FeedChanges();
            break;
        }
        default:
            return false;
    }
    // Controller events that changed nothing, such as a trigger's motion, also count as handled.
    return true;
}

}  // namespace engine
