// The rules the loader and the validator share, over every shipped level with the templates the game builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "game/levels/LevelJson.h"
#include "game/levels/LevelRules.h"
#include "game/levels/LoadMap.h"
#include "game/scene/GameScene.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

class LevelRules : public GameFixture {};

// An empty answer means the path is good; other text is the reason that goes into the problem
// message. The empty name is refused first, as it would otherwise be looked up as a file called
// just ".json".
std::string ShippedPath(std::string_view name) {
    if (name.empty()) return "empty name";
    return fs::is_regular_file(fs::path(STARFLOCK_ASSETS_DIR) / "Paths" / (std::string(name) + ".json"))
               ? ""
               : "no such path";
}

TEST_F(LevelRules, EveryShippedLevelPassesWithTheTemplatesTheGameBuilds) {
    BuildGame();
    const LevelTemplates templates = scene().FindComponent<LoadMap>()->Templates();
    int levels = 0;
    // Counting stops at the first number without a file, so levels after a gap would not be looked
    // at.
    for (int n = 1;
         fs::exists(fs::path(STARFLOCK_ASSETS_DIR) / "Maps" / ("Map" + std::to_string(n) + ".json")); ++n) {
        const std::string file = "Maps/Map" + std::to_string(n) + ".json";
        nlohmann::json j;
        std::string error;
        ASSERT_TRUE(leveljson::ParseFile(fs::path(STARFLOCK_ASSETS_DIR) / file, j, error))
            << file << ": " << error;
        MapData map;
        ASSERT_TRUE(ReadMapData(j, map, error)) << file << ": " << error;
        // ADD_FAILURE does not end the test, so one run lists the problems of all levels that can
        // be read.
        for (const LevelProblem& p : CheckLevelRules(map, templates, ShippedPath))
            ADD_FAILURE() << p.Text(file);
        ++levels;
    }
    // Without a lower bound the test would pass with nothing checked if the asset folder were
    // wrong.
    EXPECT_GE(levels, 10);
}

TEST_F(LevelRules, TheValidatorReadsTheSameTemplatesAsTheLoader) {
    const LevelTemplates built = BuiltLevelTemplates({STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
    BuildGame();
    const LevelTemplates live = scene().FindComponent<LoadMap>()->Templates();
    EXPECT_EQ(built.enemy, live.enemy);
    EXPECT_EQ(built.meteor, live.meteor);
    EXPECT_EQ(built.boss, live.boss);
    EXPECT_EQ(built.spaceShip, live.spaceShip);
    EXPECT_EQ(built.missile, live.missile);
    // Two empty tables would also compare equal, so the enemy table must hold something.
    EXPECT_FALSE(live.enemy.empty());
    EXPECT_TRUE(live.missile) << "the missile birds of the shipped levels have a missile to launch";
    EXPECT_EQ(std::count(live.boss.begin(), live.boss.end(), true), 7) << "every boss kind has its template";
}

TEST(LevelRulesText, KindListsAndOneMessagePerWaveForAPath) {
    // Runs of three or more kinds are joined, shorter ones listed singly: 0, 1, 2 become "0-2",
    // while 6 and 7 stay "6, 7".
    EXPECT_EQ(LevelTemplates::Values({true, true, true, false, true, false, true, true}), "0-2, 4, 6, 7");
    EXPECT_EQ(LevelTemplates::Values({}), "none (no template is built)");

    // Three enemies on a path that does not exist, of a kind that has no template: one message each.
    MapData map;
    // The other fields are given valid values, so that the missing path and the missing template
    // are the only two problems.
    InfoMap wave;
    wave.idThienThach = -1;
    wave.Width = 7;
    wave.Distance = 0.8f;
    wave.Bonus = {0, 0};
    wave.Speed = 2;
    wave.namePath = {"nowhere", ""};
    wave.Grid = std::vector<GroupEnemy>(1);
    // The value that changes with i keeps the three enemies in different cells; sharing one would
    // add messages of its own.
    for (int i = 0; i < 3; ++i) (*wave.Grid)[0].listEnemy.push_back({TypeEnemy::Enemy5, 1, i, 0, 0, 0, 1});
    map.lsInfo = {wave};
    LevelTemplates templates;
    templates.enemy = {true};
    int asked = 0;
    const auto problems = CheckLevelRules(map, templates, [&asked](std::string_view) {
        ++asked;
        return std::string("no such path");
    });
    std::vector<std::string> texts;
    for (const LevelProblem& p : problems) texts.push_back(p.Text("Maps/Map7.json"));
    // Comparing the whole list also fixes the order, the path problem before the enemy problem.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "Maps/Map7.json: wave 1: namePath[0]: path \"nowhere\": no such path",
                  "Maps/Map7.json: wave 1: Grid[0].listEnemy[0].Type: 4 has no enemy template; grid and "
                  "path waves take 0",
              }));
    // Of the two names, the empty one is not looked up, and "nowhere" is looked up once although
    // three enemies are in the wave.
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace game::testing
