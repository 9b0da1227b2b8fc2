// The formation's sway keeps every bird of a grid wave inside the play field and below the HUD: at ±0.5 the
// widest shipped grids carried their outer birds past the screen's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "game/levels/LevelJson.h"
#include "game/levels/LoadMap.h"
#include "game/scene/GameScene.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

class Sway : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        BuildGame();
        loader_ = scene().FindComponent<LoadMap>();
        ASSERT_NE(loader_, nullptr);
    }
    LoadMap* loader_ = nullptr;
};

constexpr float kHudBottom = 5.2f;  // the HUD bar ends 120 canvas units below the top of the 12.8 high screen
constexpr float kDiveRise = 0.5f;   // a dive first lifts the bird this much out of its slot

TEST_F(Sway, EveryShippedGridWaveStaysInsideTheFieldAndBelowTheHud) {
    const float rootY = loader_->node().position().y;
    int waves = 0;
    for (int n = 1;
         fs::exists(fs::path(STARFLOCK_ASSETS_DIR) / "Maps" / ("Map" + std::to_string(n) + ".json")); ++n) {
        const std::string file = "Maps/Map" + std::to_string(n) + ".json";
        nlohmann::json j;
        std::string error;
        ASSERT_TRUE(leveljson::ParseFile(fs::path(STARFLOCK_ASSETS_DIR) / file, j, error)) << error;
        MapData map;
        ASSERT_TRUE(ReadMapData(j, map, error)) << file << ": " << error;
        for (std::size_t w = 0; w < map.lsInfo.size(); ++w) {
            const InfoMap& wave = map.lsInfo[w];
            if (!wave.Grid || wave.idThienThach != -1 || wave.namePath.empty() || !wave.namePath[0].empty())
                continue;
            SCOPED_TRACE(file + " wave " + std::to_string(w + 1));
            LoadMap::width = wave.Width;
            LoadMap::distance = wave.Distance;
            loader_->FitSway(wave);
            EXPECT_LE(loader_->swayLeft(), loader_->swayRight());
            for (const GroupEnemy& g : *wave.Grid)
                for (const InfoEnemy& e : g.listEnemy) {
                    const engine::Vec3 slot = LoadMap::GridToVector(static_cast<float>(e.dx),
                                                                    static_cast<float>(e.dy), kGridSpacing);
                    for (float x : {loader_->swayLeft(), loader_->swayRight()}) {
                        EXPECT_GE(x + slot.x - LoadMap::kBirdHalfWidth, -LoadMap::kFieldHalfWidth - 1e-4f);
                        EXPECT_LE(x + slot.x + LoadMap::kBirdHalfWidth, LoadMap::kFieldHalfWidth + 1e-4f);
                    }
                    EXPECT_LE(rootY + slot.y + LoadMap::kBirdHalfWidth + kDiveRise, kHudBottom);
                }
            ++waves;
        }
    }
    EXPECT_GE(waves, 20);
}

TEST_F(Sway, ANarrowGridOrAPathWaveSwaysTheFullWay) {
    InfoMap narrow;
    narrow.namePath = {""};
    narrow.Grid = std::vector<GroupEnemy>{GroupEnemy{}};
    InfoEnemy a;
    a.dx = 3;
    narrow.Grid->front().listEnemy = {a};
    LoadMap::width = 7;
    LoadMap::distance = 0.8f;
    loader_->FitSway(narrow);
    EXPECT_FLOAT_EQ(loader_->swayLeft(), -loader_->disMove);
    EXPECT_FLOAT_EQ(loader_->swayRight(), loader_->disMove);
    InfoMap path = narrow;
    path.namePath = {"patrol_left", "patrol_right"};
    a.dx = 12;  // far out, but not a grid: path birds fly their own way
    path.Grid->front().listEnemy = {a};
    loader_->FitSway(path);
    EXPECT_FLOAT_EQ(loader_->swayRight(), loader_->disMove);
}

}  // namespace
}  // namespace game::testing
