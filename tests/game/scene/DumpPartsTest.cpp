// A script's condition is checked against the part of the state dump under its first key, built alone: at
// each moment of a played level that part is the one the whole dump has, for every key, and the costly parts
// (the scene-wide counts and list of enemies, the buttons, the preferences) and the game's objects (the HUD,
// the panels, the ship, the sound) are left out of a dump built for another key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/Dump.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

class DumpParts : public GameFixture {
  protected:
    void TearDown() override {
        Bot::enabled = false;
        GameFixture::TearDown();
    }
    // Every key of the whole dump, built alone, against the whole one.
    static void ExpectPartsMatch(const char* moment) {
        const nlohmann::json whole = engine::BuildDump(DumpGameState);
        ASSERT_TRUE(whole.contains("counts")) << moment;
        for (const auto& [key, value] : whole.items()) {
            const nlohmann::json part = engine::BuildDump(DumpGameState, key);
            ASSERT_TRUE(part.contains(key)) << moment << ": " << key;
            EXPECT_EQ(part[key], value) << moment << ": " << key;
            for (const char* costly :
                 {"counts", "enemies", "buttons", "prefs", "hud", "panels", "ship", "audio"})
                EXPECT_TRUE(key == costly || !part.contains(costly))
                    << moment << ": " << key << " has " << costly;
        }
        EXPECT_TRUE(engine::DumpWants("counts")) << "a dump for one key is over once it is built";
    }
};

TEST_F(DumpParts, EachPartBuiltAloneIsThePartOfTheWholeDump) {
    Bot::enabled = true;  // the autopilot's tally is a part too
    BuildGame();
    Frames(30);
    ExpectPartsMatch("home screen");
    GameManager::Instance->level = 5;
    GameManager::Instance->ChangeState(Scene::GAMEPLAY);
    Seconds(1);
    ExpectPartsMatch("loading screen");
    Seconds(20);
    ExpectPartsMatch("in play");
    ExpectPartsMatch("in play, built again");
}

}  // namespace
}  // namespace game::testing
