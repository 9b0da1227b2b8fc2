// The shipped level map: one button per level asset, laid on the map path so the opened way reaches each.
#include <cmath>
#include <limits>
#include <string>

#include "engine/assets/AssetStore.h"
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

}  // namespace
}  // namespace game
