// The shipped level map: one button per level asset, laid on the map path so the opened way reaches each.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/meta/Lines.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/game/meta/MenusFixture.h"

namespace game {
namespace {

using testing::MenusFixture;

// Every button lies on a segment of the path as it is laid on the map's first showing.
void ExpectEveryButtonOnThePath(const SelectLevelManager& map, const char* when) {
    const Lines& lines = *map.lines;
    ASSERT_GT(lines.node().childCount(), 0) << when;
    for (int i = 0; i < map.LevelCount(); ++i) {
        const engine::UiButton& b = *map.btnLevels[static_cast<size_t>(i)];
        float nearest = std::numeric_limits<float>::max();
        for (const auto& seg : lines.node().children())
            nearest =
                std::min(nearest, engine::Vec2::Distance(seg->position().xy(), b.node().position().xy()));
        EXPECT_LT(nearest, Lines::kReach) << b.node().name() << " lies off the path " << when;
    }
}

TEST_F(MenusFixture, EveryLevelHasAButtonOnThePath) {
    int levels = 0;
    while (engine::Assets::Exists("Maps/Map" + std::to_string(levels + 1))) ++levels;
    ASSERT_GT(levels, 0);
    ASSERT_EQ(map().LevelCount(), levels);
    gm().ChangeState(Scene::SELECTLEVEL);
    Frames(2);  // the path is laid on the first showing
    for (int i = 0; i < levels; ++i) {
        const engine::UiButton& b = *map().btnLevels[static_cast<size_t>(i)];
        EXPECT_EQ(b.node().name(), "Level" + std::to_string(i + 1));
        EXPECT_EQ(b.Label(), std::to_string(i + 1));
    }
    ExpectEveryButtonOnThePath(map(), "on a first run");
    // Only the first level is open on a first run, and the opened way flows up to the second.
    EXPECT_TRUE(map().btnLevels[0]->interactable);
    EXPECT_FALSE(map().btnLevels[1]->interactable);
    EXPECT_FALSE(map().lines->linesDisable.empty());
}

// A player far along sees the map first scrolled to the level to play next: the path is laid under the
// buttons there too, and its opened way ends at that level.
TEST_F(MenusFixture, ThePathFollowsTheButtonsWhenTheMapFirstOpensScrolled) {
    engine::Prefs::SetInt(prefkeys::kMax, 23);
    gm().ChangeState(Scene::SELECTLEVEL);
    Frames(2);
    ASSERT_NEAR(map().btnLevels[22]->node().position().y, 0.0f, 0.05f) << "the map opens scrolled";
    ExpectEveryButtonOnThePath(map(), "with level 23 to play");
    // The opened way reaches level 24 (button index "max"); the way on to level 25 is still closed.
    const Lines& lines = *map().lines;
    const auto closed = [&](const engine::Node& seg) {
        return std::any_of(lines.linesDisable.begin(), lines.linesDisable.end(),
                           [&](const auto& h) { return h.get() == &seg; });
    };
    const auto near = [&](const engine::Node& seg, int button) {
        return engine::Vec2::Distance(seg.position().xy(),
                                      map().btnLevels[static_cast<size_t>(button)]->node().position().xy()) <
               Lines::kReach;
    };
    int openAt24 = 0, openAt25 = 0;
    for (const auto& seg : lines.node().children()) {
        if (near(*seg, 23) && !closed(*seg)) ++openAt24;
        if (near(*seg, 24) && !closed(*seg)) ++openAt25;
    }
    EXPECT_GT(openAt24, 0);
    EXPECT_EQ(openAt25, 0);
}

// Each chapter, up to and including its boss level, gets its planet beside the way at its first level.
TEST_F(MenusFixture, EveryChapterHasItsArtAtItsFirstLevel) {
    const engine::Node& content = *map().trnContent;
    int chapter = 1, first = 1;
    for (int level = 1; level <= map().LevelCount(); ++level) {
        if (level == first) {
            const engine::Node* art = content.Find("Chapter" + std::to_string(chapter));
            ASSERT_NE(art, nullptr) << "chapter " << chapter << " at level " << level;
            const float levelX = map().btnLevels[static_cast<size_t>(level - 1)]->node().localPosition().x;
            EXPECT_LT(art->localPosition().x * levelX, 0) << "chapter " << chapter << " sits on the way";
        }
        const auto j = engine::Assets::LoadJson("Maps/Map" + std::to_string(level));
        ASSERT_TRUE(j);
        if (j->value("haveBoss", false)) {
            ++chapter;
            first = level + 1;
        }
    }
    EXPECT_GE(chapter, 7) << "seven bosses end seven chapters";
    EXPECT_EQ(content.Find("Chapter" + std::to_string(chapter)), nullptr) << "no chapter after the last boss";
}

// The map opens on the level to play next: at the bottom on a first run, centred on it later on.
TEST_F(MenusFixture, TheMapOpensOnTheLevelToPlayNext) {
    struct Case {
        int max;
        bool centred;
    };
    for (const Case c : {Case{1, false}, Case{23, true}, Case{9, true}}) {
        engine::Prefs::SetInt(prefkeys::kMax, c.max);
        gm().ChangeState(Scene::HOME);
        Frames(2);
        gm().ChangeState(Scene::SELECTLEVEL);
        Frames(2);
        const float y = map().btnLevels[static_cast<size_t>(c.max - 1)]->node().position().y;
        EXPECT_GT(y, -6.0f) << "max " << c.max << " is on screen";
        EXPECT_LT(y, 6.0f) << "max " << c.max << " is on screen";
        if (c.centred) {
            EXPECT_NEAR(y, 0.0f, 0.05f) << "max " << c.max;
        }
    }
}

// A map path of the player's own assets that is damaged or too short gives one message, naming that file, and
// the map still opens with a button for every level.
struct DamagedPath {
    const char* name;
    int keptPoints;       // the shipped path cut to this many points; -1: `content` instead
    const char* content;  // the file as written
    const char* says;
};
void PrintTo(const DamagedPath& c, std::ostream* os) {
    *os << c.name;
}

class DamagedMapPath : public testing::GameFixture, public ::testing::WithParamInterface<DamagedPath> {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("starflock-mappath-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Paths");
    }
    void TearDown() override {
        GameFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_P(DamagedMapPath, GivesOneMessageNamingTheFileAndTheMapStillOpens) {
    const DamagedPath& c = GetParam();
    std::string content = c.content;
    if (c.keptPoints >= 0) {
        std::ifstream shipped(std::filesystem::path(STARFLOCK_ASSETS_DIR) / "Paths" / "LevelMap.json");
        nlohmann::json path = nlohmann::json::parse(shipped);
        path["points"].erase(path["points"].begin() + c.keptPoints, path["points"].end());
        content = path.dump();
    }
    std::ofstream(dir_ / "Paths" / "LevelMap.json") << content;
    engine::Assets::SetRoots({dir_, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
    std::vector<std::string> aboutThePath;
    {
        const engine::test::LogCapture log;
        BuildGame();
        Frames(2);
        aboutThePath = log.Lines(engine::LogType::Error, "LevelMap");
    }
    ASSERT_EQ(aboutThePath.size(), 1u) << ::testing::PrintToString(aboutThePath);
    EXPECT_EQ(aboutThePath[0].rfind(dir_.filename().string() + "/Paths/LevelMap.json: ", 0), 0u)
        << aboutThePath[0];
    EXPECT_NE(aboutThePath[0].find(c.says), std::string::npos) << aboutThePath[0];

    GameManager::Instance->ChangeState(Scene::SELECTLEVEL);
    Frames(2);
    const SelectLevelManager& map = *GameManager::Instance->selectLevelManager;
    int levels = 0;
    while (engine::Assets::Exists("Maps/Map" + std::to_string(levels + 1))) ++levels;
    EXPECT_EQ(map.LevelCount(), levels);
    EXPECT_TRUE(map.btnLevels[0]->interactable);
}

INSTANTIATE_TEST_SUITE_P(
    Map, DamagedMapPath,
    ::testing::Values(DamagedPath{"TenPoints", 10, "", "points: 10 control points reach 9 of the"},
                      DamagedPath{"APointThatIsNotOne", -1, R"({"points": [[1, 2], ["a"]]})", "points[1]: "}),
    [](const ::testing::TestParamInfo<DamagedPath>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace game
