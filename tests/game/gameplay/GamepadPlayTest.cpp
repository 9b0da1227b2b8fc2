// A whole level from a gamepad (SDL's virtual game controller): A walks the menus from the home screen into
// level 1, the left stick sweeps the ship under the formation while A holds normal speed, and the level ends
// on the level-complete panel. Everything the game hears comes through the controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/Gamepad.h"
#include "engine/ui/UiFocus.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

class GamepadPlayTest : public testing::GameFixture {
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
    // Frames as a window runs them: the controller's events first.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Pump();
            engine::FrameLoop::RunFrame();
        }
    }
    void Tap(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick, b, 1);
        Run(2);
        SDL_JoystickSetVirtualButton(stick, b, 0);
        Run(2);
    }
    // x right, y down, as a stick reports.
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(x * 32767));
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<int16_t>(y * 32767));
    }
    static constexpr float kNear = 0.08f;  // world units: close enough to let the stick go
    // Runs until `done` holds or `seconds` of frames have passed.
    template <class Fn>
    bool RunUntil(Fn done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Run(1);
        }
        return done();
    }
    static std::string Focused() {
        engine::UiButton* b =
            engine::UiNavigator::Current() ? engine::UiNavigator::Current()->focused() : nullptr;
        return b ? b->node().name() : "none";
    }

    std::unique_ptr<engine::Gamepads> pads;
    int device = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(GamepadPlayTest, WalksTheMenusIntoLevelOneAndClearsItWithTheStick) {
    BuildGame();
    Run(60);
    ASSERT_EQ(GameManager::scene, Scene::HOME);
    Tap(SDL_CONTROLLER_BUTTON_A);  // shows the focus
    EXPECT_EQ(Focused(), "Start");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return GameManager::scene == Scene::SELECTLEVEL; }, 2));
    ASSERT_TRUE(RunUntil([] { return Focused() == "Level1"; }, 1));
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return Focused() == "Play"; }, 2));
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return GamePlayManager::state == StateGame::PLAY; }, 15));

    // A held: normal speed. The stick pushes the ship towards where the autopilot would put its finger.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Bot eyes;
    auto over = [] {
        return GamePlayManager::state == StateGame::NEXTLEVEL ||
               GamePlayManager::state == StateGame::GAMEOVER;
    };
    auto push = [](float d) { return d > kNear ? 1.0f : d < -kNear ? -1.0f : 0.0f; };
    for (int t = 0; t < 240 * 60 && !over(); ++t) {
        const Bot::Field field = eyes.Look();
        const engine::Vec2 to = Bot::ChooseTarget(field);
        Stick(push(to.x - field.ship.x), -push(to.y - field.ship.y));
        Run(1);
    }
    Stick(0, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_EQ(GamePlayManager::state, StateGame::NEXTLEVEL);
}

}  // namespace
}  // namespace game
