// A boss whose skeleton file cannot be drawn (its bones or slots unreadable, or no JSON at all) fights as its
// single picture, with one message naming the file, instead of as an invisible boss under its health bar. A
// boss drawn by its skeleton whose fallback picture is missing is told at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnim.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteView.h"
#include "game/bosses/BossCore.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct BrokenSkeleton {
    const char* name;
    const char* content;
};
void PrintTo(const BrokenSkeleton& c, std::ostream* os) {
    *os << c.name;
}

class BossWithoutSkeleton : public testing::GameFixture,
                            public ::testing::WithParamInterface<BrokenSkeleton> {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::SkeletonData::ClearCache();
        dir_ = fs::temp_directory_path() / ("starflock-bossanim-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "anims");
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::SkeletonData::ClearCache();
        fs::remove_all(dir_);
    }
    const engine::Node& Body(const char* boss) {
        const engine::Node* n = scene().FindPath(std::string("Templates/") + boss + "/Body");
        EXPECT_NE(n, nullptr) << boss;
        return *n;
    }
    // The game built with this test's folder in front of the assets; the errors it logged.
    std::vector<std::string> BuildOverTheAssets() {
        engine::Assets::SetRoots({dir_, STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        const engine::test::LogCapture log;
        BuildGame();
        Frames(2);
        return log.Lines(engine::LogType::Error);
    }
    fs::path dir_;
};

TEST_P(BossWithoutSkeleton, FightsAsItsPicture) {
    std::ofstream(dir_ / "anims" / "Boss1.json") << GetParam().content;
    const std::vector<std::string> errors = BuildOverTheAssets();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(dir_.filename().string() + "/anims/Boss1.json"), std::string::npos) << errors[0];

    const engine::Node& broken = Body("Boss1");
    EXPECT_EQ(broken.GetComponent<engine::SkeletonAnim>(), nullptr);
    const auto* picture = broken.GetComponent<engine::SpriteView>();
    ASSERT_NE(picture, nullptr) << "boss one is drawn";
    EXPECT_NE(picture->sprite, nullptr);
    EXPECT_GT(picture->size.x, 0);
    // The others keep their skeletons.
    EXPECT_NE(Body("Boss2").GetComponent<engine::SkeletonAnim>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossWithoutSkeleton,
                         ::testing::Values(BrokenSkeleton{"BonesNotAList", R"({"bones": 5})"},
                                           BrokenSkeleton{"CutShort", R"({"version": 1, "bones": [)"}),
                         [](const ::testing::TestParamInfo<BrokenSkeleton>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(BossWithoutSkeleton, AMissingFallbackPictureIsToldWhileTheSkeletonIsDrawn) {
    std::ifstream in(fs::path(STARFLOCK_ASSETS_DIR) / "templates" / "bosses.json");
    nlohmann::json j = nlohmann::json::parse(in);
    j["bosses"]["Boss3"]["picture"] = "sprites/game/boss3_gone";
    fs::create_directories(dir_ / "templates");
    std::ofstream(dir_ / "templates" / "bosses.json") << j.dump();
    const std::vector<std::string> errors = BuildOverTheAssets();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    for (const char* part : {"templates/bosses.json", "bosses.Boss3.picture", "sprites/game/boss3_gone"})
        EXPECT_NE(errors[0].find(part), std::string::npos) << part << " in " << errors[0];
    // It fights as its skeleton, with all its other values.
    EXPECT_NE(Body("Boss3").GetComponent<engine::SkeletonAnim>(), nullptr);
}

}  // namespace
}  // namespace game
