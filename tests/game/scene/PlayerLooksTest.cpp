// The ship's designer values (templates/player.json): a good value is used, each bad one is one message
// naming the file and the field and keeps its built-in value, and the rest of the file still counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Particles.h"
#include "game/player/PlayerController.h"
#include "tests/ReadableNames.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

// Runs the game's start-up against a `player.json` written for each case and inspects the ship
// that results. The test puts the case's text in a temporary folder, makes that folder the first
// asset root, builds the game while collecting the errors that name the file, then runs the case's
// `check` on the ship and compares the messages. The roots and the log subscription must be in
// place before `BuildGame`, because the file is read and its errors are logged during that call.
struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> messages;  // each a part of one message, in order
    std::function<void(engine::Node& ship)> check;
};
// GoogleTest finds this by argument lookup and prints the name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

engine::Particles& Effect(engine::Node& ship, const char* path) {
    engine::Node* n = ship.FindPath(path);
    EXPECT_NE(n, nullptr) << path;
    return *n->GetComponent<engine::Particles>();
}

class PlayerLooks : public GameFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(PlayerLooks, BadValuesAreNamedAndKeepTheirBuiltInValue) {
    const Case& c = GetParam();
    // The process id keeps test processes running side by side out of each other's folder. Cases
    // in one process share the path, so it is emptied first; a failed ASSERT below returns before
    // the clean-up at the end.
    const fs::path root =
        fs::temp_directory_path() / ("starflock_player_looks_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game is built.
    std::ofstream(root / "templates" / "player.json") << c.text;
    // Only `player.json` is replaced: other assets are still found in the later roots.
    engine::Assets::SetRoots({root, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
    std::vector<std::string> errors;
    const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Error && e.condition.find("player.json") != std::string::npos)
            errors.push_back(e.condition);
    });
    BuildGame();
    engine::Log::Unsubscribe(id);
    ASSERT_NE(PlayerController::Instance, nullptr);
    c.check(PlayerController::Instance->node());
    // An exact count makes an unexpected extra message fail too, and being fatal it keeps the
    // index into `c.messages` in range below.
    ASSERT_EQ(errors.size(), c.messages.size()) << (errors.empty() ? "" : errors[0]);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find(c.messages[i]), std::string::npos) << errors[i];
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerLooks,
    ::testing::Values(
        Case{"AnEmptyFileGivesTheBuiltInLook",
             "{}",
             {},
             [](engine::Node& ship) {
                 // The built-in values seen here, a rate of 40 and a gun at y = 0.5, are the ones
                 // the next case expects back after its bad fields.
                 const engine::Particles& flame = Effect(ship, "Flame");
                 EXPECT_EQ(flame.emissionRate, 40);
                 EXPECT_FALSE(flame.worldSpace);
                 EXPECT_EQ(ship.Find("Flame")->localPosition().y, -0.46f);
                 EXPECT_EQ(ship.Find("Gun")->localPosition().y, 0.5f);
             }},
        Case{"AWordForANumberAndAGunOffTheShip",
             R"({"ship": {"gun": [0, 99], "pet": [-1, -0.5]}, "flame": {"rate": "fast", "spread": 12}})",
             {"templates/player.json: ship.gun: must be -5..5 each, got [0, 99]; the built-in value is used",
              "templates/player.json: flame.rate: expected a number, got \"fast\"; the built-in value is "
              "used"},
             [](engine::Node& ship) {
                 // Only the second number of `[0, 99]` is outside -5..5, and the gun keeps its
                 // built-in height.
                 EXPECT_EQ(ship.Find("Gun")->localPosition().y, 0.5f);
                 EXPECT_EQ(ship.Find("Pet")->localPosition().x, -1.0f)
                     << "a good field beside a bad one counts";
                 EXPECT_EQ(Effect(ship, "Flame").emissionRate, 40);
                 EXPECT_EQ(Effect(ship, "Flame").spread, 12);
             }},
        Case{"AMissingPictureAndABurstOfAMillion",
             R"({"pickupBurst": {"sprite": "sprites/game/nope", "count": 1000000}, "debris": {"count": 50}})",
             {"templates/player.json: pickupBurst.sprite: no picture \"sprites/game/nope\"",
              "templates/player.json: pickupBurst.count: must be 0..500, got 1000000"},
             [](engine::Node& ship) {
                 const engine::Particles& burst = Effect(ship, "PickupBurst");
                 // Fatal, since the next line indexes the list; inside the lambda it leaves only
                 // this check, and the messages are still compared.
                 ASSERT_EQ(burst.bursts.size(), 1u);
                 // A count out of range is refused, not clamped: 1000000 gives the built-in 24,
                 // not the limit of 500.
                 EXPECT_EQ(burst.bursts[0].count, 24);
                 EXPECT_EQ(burst.sprite->logicalPath(), "sprites/game/spark");
                 // The `debris` section sets this effect, and its 50 is taken although both fields
                 // of `pickupBurst` were refused.
                 EXPECT_EQ(Effect(ship, "Explosion/Sparks").bursts[0].count, 50);
             }}),
    testing_names::ByName());

}  // namespace
}  // namespace game::testing
