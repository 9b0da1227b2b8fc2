// A whole level from a gamepad (SDL's virtual game controller): A walks the menus from the home screen into
// level 1, the left stick sweeps the ship under the formation while A holds normal speed, and the level ends
// on the level-complete panel. Everything the game hears comes through the controller.
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"
#include "tests/game/GamepadFixture.h"

namespace game {
namespace {

class GamepadPlayTest : public testing::GamepadFixture {
  protected:
    static constexpr float kNear = 0.08f;  // world units: close enough to let the stick go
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
