// The shipped level map: one button per level asset, laid on the map path so the opened way reaches each.
#include <cmath>
#include <limits>
#include <string>

#include "engine/assets/AssetStore.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/meta/Lines.h"
#include "tests/game/meta/MenusFixture.h"

namespace game {
namespace {

using testing::MenusFixture;

TEST_F(MenusFixture, EveryLevelHasAButtonOnThePath) {
    int levels = 0;
    while (engine::Assets::Exists("Maps/Map" + std::to_string(levels + 1))) ++levels;
    ASSERT_GT(levels, 0);
    ASSERT_EQ(map().LevelCount(), levels);
    gm().ChangeState(Scene::SELECTLEVEL);
    Frames(2);  // the path is laid on the first showing
    const Lines& lines = *map().lines;
    ASSERT_GT(lines.node().childCount(), 0);
    for (int i = 0; i < levels; ++i) {
        const engine::UiButton& b = *map().btnLevels[static_cast<size_t>(i)];
        EXPECT_EQ(b.node().name(), "Level" + std::to_string(i + 1));
        EXPECT_EQ(b.Label(), std::to_string(i + 1));
        float nearest = std::numeric_limits<float>::max();
        for (const auto& seg : lines.node().children())
            nearest =
                std::min(nearest, engine::Vec2::Distance(seg->position().xy(), b.node().position().xy()));
        EXPECT_LT(nearest, Lines::kReach) << b.node().name() << " lies off the path";
    }
    // Only the first level is open on a first run, and the opened way flows up to the second.
    EXPECT_TRUE(map().btnLevels[0]->interactable);
    EXPECT_FALSE(map().btnLevels[1]->interactable);
    EXPECT_FALSE(lines.linesDisable.empty());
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

}  // namespace
}  // namespace game
