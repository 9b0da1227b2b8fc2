// Development runs: a level file edited under the running game restarts the level with the new waves; a bad
// edit gives one message and the old level plays on.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetWatcher.h"
#include "engine/platform/Platform.h"
#include "game/core/GameManager.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LevelReloader.h"
#include "game/levels/PathData.h"
#include "tests/game/levels/LevelRunKit.h"

namespace game {
namespace {

using J = nlohmann::json;
using testing::FakeEnemy;
using testing::GridWave;
using testing::Level;
using testing::LogLines;
using testing::Slot;

// Runs LevelRun as a development build. The flag is raised before the base SetUp, which builds the
// scene, and lowered after the base TearDown. It is static state of Platform, so leaving it on
// would reach later tests in the same process.
class LevelReload : public testing::LevelRun {
  protected:
    void SetUp() override {
        engine::Platform::SetDevelopmentBuild(true);  // the scene gets its development tools
        LevelRun::SetUp();
    }
    void TearDown() override {
        LevelRun::TearDown();
        engine::Platform::SetDevelopmentBuild(false);
    }
    // Level 920 with `waves` one-enemy waves, the enemy of each in column `dx`.
    static J Waves(int waves, int dx) {
        std::vector<J> list;
        // Each wave holds one enemy in row 0, so a single KillAll clears it. Tests change both the
        // wave count and the column, which makes an edit visible in countWave as well as in
        // Spawned.
        for (int i = 0; i < waves; ++i) list.push_back(GridWave(J::array({Slot(dx, 0)})));
        return Level(list);
    }
    // Long enough for the watcher to look at the file more than once.
    void LetTheWatcherLook() { Frames(static_cast<int>(engine::AssetWatcher::kInterval * 60 * 3)); }
    // Whether a live enemy was last placed in column `dx`.
    bool Spawned(int dx) {
        // An instance may be initialised more than once, so its last Init decides. The empty check
        // protects back().
        for (FakeEnemy* e : LiveEnemies())
            if (!e->inits.empty() && e->inits.back().info.dx == dx) return true;
        return false;
    }
};

TEST_F(LevelReload, AnEditedLevelRestartsWithItsNewWaves) {
    WriteLevel(920, Waves(2, 1));
    StartLevel(920);
    ASSERT_EQ(LoadMap::countWave, 2);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 180));
    KillAll();
    // Wave 2 has to be reached before the edit; in wave 1 a restart could not be told from a level
    // that simply played on.
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 30));
    LogLines log;

    WriteLevel(920, Waves(3, 4));
    LetTheWatcherLook();
    EXPECT_EQ(LoadMap::countWave, 3);
    EXPECT_EQ(LoadMap::currentWave, 1);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    KillAll();                      // what was on the field is not the new level's
    engine::Time::SetTimeScale(1);  // the restarted ship waits in slow motion for a finger
    // Column 4 occurs in the edited file and not in the first one, so this enemy proves that the
    // new waves are being played.
    ASSERT_TRUE(RunUntil([&] { return Spawned(4); }, 180));
    EXPECT_TRUE(log.errors.empty());

    // Unchanged, the file restarts nothing.
    KillAll();
    // The level moves on to wave 2 again, so that an unwanted restart would show as a return to
    // wave 1.
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 30));
    LetTheWatcherLook();
    EXPECT_EQ(LoadMap::currentWave, 2);
}

// The edit is made while the game is paused, so the watcher has to keep looking in that state. The
// restart must also close the pause panel, not just change the state.
TEST_F(LevelReload, APausedLevelRestartsIntoPlay) {
    WriteLevel(920, Waves(2, 1));
    StartLevel(920);
    GamePlayManager::Instance->ChangeState(StateGame::PAUSE);
    Frames(2);
    WriteLevel(920, Waves(4, 2));
    LetTheWatcherLook();
    EXPECT_EQ(LoadMap::countWave, 4);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_FALSE(GamePlayManager::Instance->panelPause->node().activeSelf());
}

TEST_F(LevelReload, ABadEditIsReportedOnceAndTheOldLevelPlaysOn) {
    struct Case {
        const char* name;
        std::string text;
        const char* field;  // what the one message names beside the file
    };
    // The broken texts are built from three waves in column 4, while the running level has two
    // waves in column 1. If part of a bad edit got through, countWave or Spawned(1) would show it.
    J wrongType = Waves(3, 4);
    // Messages count waves from 1 but list entries from 0: index 1 of lsInfo is reported as wave
    // 2, while Grid[0].listEnemy[0] keeps its indices.
    wrongType["lsInfo"][1]["Width"] = "wide";
    J unknownEnemy = Waves(3, 4);
    unknownEnemy["lsInfo"][0]["Grid"][0]["listEnemy"][0]["Type"] = 77;
    // The cases fail at three successive stages: text that is no JSON, JSON with a field of the
    // wrong type, and a readable level that names a kind without a template.
    const Case cases[] = {
        {"syntax", "{\"lsInfo\": [", "line "},
        {"wrong type", wrongType.dump(), "wave 2: Width"},
        {"no such enemy", unknownEnemy.dump(), "wave 1: Grid[0].listEnemy[0].Type"},
    };
    WriteLevel(920, Waves(2, 1));
    StartLevel(920);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 180));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each case starts its count at zero. As the watcher gets time for
        // several looks, exactly one error also means that the same bad file is not reported
        // again.
        LogLines log;
        WriteText("Maps/Map920.json", c.text);
        LetTheWatcherLook();
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("Maps/Map920.json"), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.field), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find("the old level stays in use"), std::string::npos) << log.errors[0];
        EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
        EXPECT_EQ(LoadMap::countWave, 2);
        EXPECT_TRUE(Spawned(1));
        // Played again, the level is still the one that worked.
        KillAll();
        // A restart started by the game itself must also use the level that was kept, without
        // reading the bad file again and adding a second error.
        GamePlayManager::Instance->RestartLevel();
        engine::Time::SetTimeScale(1);
        Frames(1);
        EXPECT_EQ(LoadMap::countWave, 2);
        EXPECT_TRUE(log.errors.size() == 1u);
        // The column 1 enemy left alive here is what the next case finds when it checks
        // Spawned(1).
        ASSERT_TRUE(RunUntil([&] { return Spawned(1); }, 180));
    }
    // Mended, the file is taken.
    WriteLevel(920, Waves(3, 4));
    LetTheWatcherLook();
    EXPECT_EQ(LoadMap::countWave, 3);
}

// A shipped file with one field changed, as a designer's edit in the test's own root.
J Shipped(const std::string& relative) {
    // Reads from the shipped assets and returns a copy, so the edits go into the test's own root
    // and the shipped file stays as it is.
    std::ifstream in(std::filesystem::path(STARFLOCK_ASSETS_DIR) / relative);
    return J::parse(in);
}

TEST_F(LevelReload, AnEditedConfigurationOrPathIsTakenAndTheRunningLevelStartsAgain) {
    WriteLevel(920, Waves(3, 1));
    StartLevel(920);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 180));
    KillAll();
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 300));
    // The pointer is held across the reload. The last checks of this test read through it again,
    // so a reload must not free or overwrite the old asset.
    const PathData* before = engine::Assets::Load<PathData>("Paths/crossover_left", ReadPathData);
    ASSERT_NE(before, nullptr);
    const size_t pointsBefore = before->points.size();
    const int healthBefore = GameManager::Instance->data().Health;
    LogLines log;

    J config = Shipped("GameConfig.json");
    config["dataGame"]["Health"] = healthBefore + 2;
    // The test root had no GameConfig.json until now. The new file there takes precedence over the
    // shipped one, so the watcher must notice a file that appears as well as one that changes.
    WriteText("GameConfig.json", config.dump());
    LetTheWatcherLook();
    EXPECT_EQ(GameManager::Instance->data().Health, healthBefore + 2);
    EXPECT_EQ(LoadMap::currentWave, 1) << "the level started again";

    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 180));
    KillAll();
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 300));
    // SetUp creates Maps alone, and an ofstream does not create missing folders: without this the
    // write would fail silently.
    std::filesystem::create_directories(root_ / "Paths");
    J path = Shipped("Paths/crossover_left.json");
    // One more control point is enough to tell the versions apart. linePoints stays as shipped,
    // and the reload is still expected to succeed.
    path["points"].push_back(J::array({1, 1, 0}));
    WriteText("Paths/crossover_left.json", path.dump());
    LetTheWatcherLook();
    const PathData* after = engine::Assets::Load<PathData>("Paths/crossover_left", ReadPathData);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->points.size(), pointsBefore + 1);
    EXPECT_EQ(before->points.size(), pointsBefore) << "what the running code held is still there";
    EXPECT_EQ(LoadMap::currentWave, 1);
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(LevelReload, ABadConfigurationOrPathEditIsReportedOnceAndTheOldOneStaysInUse) {
    J config = Shipped("GameConfig.json");
    config["dataGame"]["Health"] = "plenty";
    J path = Shipped("Paths/crossover_left.json");
    path["points"] = "here";
    struct Case {
        const char* file;
        std::string text;
        const char* field;
    };
    const Case cases[] = {
        {"GameConfig.json", config.dump(), "Health"},
        {"GameConfig.json", "{\"dataGame\": ", "line "},
        {"Paths/crossover_left.json", path.dump(), "points"},
    };
    std::filesystem::create_directories(root_ / "Paths");
    WriteLevel(920, Waves(3, 1));
    StartLevel(920);
    ASSERT_TRUE(RunUntil([&] { return LiveEnemies().size() == 1; }, 180));
    KillAll();
    // From wave 2 a restart would be visible as a drop back to wave 1.
    ASSERT_TRUE(RunUntil([] { return LoadMap::currentWave == 2; }, 300));
    const int health = GameManager::Instance->data().Health;
    // Loading the path before the edits gives the store a good version to fall back on.
    const size_t points = engine::Assets::Load<PathData>("Paths/crossover_left", ReadPathData)->points.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.field);
        LogLines log;
        // The first two cases overwrite the same file one after the other, so a second bad edit of
        // a file must get its own message.
        WriteText(c.file, c.text);
        LetTheWatcherLook();
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(c.file), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.field), std::string::npos) << log.errors[0];
        EXPECT_EQ(LoadMap::currentWave, 2) << "nothing restarted";
        EXPECT_EQ(GameManager::Instance->data().Health, health);
        EXPECT_EQ(engine::Assets::Load<PathData>("Paths/crossover_left", ReadPathData)->points.size(),
                  points);
    }
}

TEST(LevelReloaderPaths, OnlyNumberedLevelsAreLevels) {
    // Names come without the .json ending. Refused are a missing number, letters after or in place
    // of the digits, another folder, and a number of eight digits.
    EXPECT_EQ(LevelReloader::LevelOf("Maps/Map12"), 12);
    for (const char* notALevel : {"Maps/Map", "Maps/Map1b", "Maps/Mapx", "Paths/Map1", "Maps/Map12345678"})
        EXPECT_FALSE(LevelReloader::LevelOf(notALevel).has_value()) << notALevel;
}

}  // namespace
}  // namespace game
