#pragma once
// A fresh game with one of SDL's virtual game controllers plugged in: frames run as a window runs them (the
// controller's events first), and the helpers press its buttons and tilt its stick. Everything the game hears
// comes through the controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Gamepad.h"
#include "engine/ui/UiFocus.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

class GamepadFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        pads = std::make_unique<engine::Gamepads>();
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        Pump();
        stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(stick, nullptr) << "the controller was not opened";
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        Pump();
        pads.reset();
        GameFixture::TearDown();
    }
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->Handle(e);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Pump();
            engine::FrameLoop::RunFrame();
        }
    }
    void Hold(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0); }
    void Tap(SDL_GameControllerButton b) {
        Hold(b, true);
        Run(2);
        Hold(b, false);
        Run(2);
    }
    // x right, y down, as a stick reports.
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(x * 32767));
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<int16_t>(y * 32767));
    }
    // Runs until `done` holds or `seconds` of frames have passed.
    template <class Fn>
    bool RunUntil(Fn done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Run(1);
        }
        return done();
    }
    static engine::UiButton* FocusedButton() {
        return engine::UiNavigator::Current() ? engine::UiNavigator::Current()->focused() : nullptr;
    }
    static std::string Focused() {
        engine::UiButton* b = FocusedButton();
        return b ? b->node().name() : "none";
    }

    std::unique_ptr<engine::Gamepads> pads;
    int device = -1;
    SDL_Joystick* stick = nullptr;
};

}  // namespace game::testing
