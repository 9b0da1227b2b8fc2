// The loading screen: the bar, the tip and the hand-over to the level.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetStore.h"
#include "engine/render/Renderer.h"
#include "tests/game/ads/BannerClearance.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using testing::SessionFixture;

TEST(Tips, SplitAtEveryLineEndAndDropEmptyLines) {
    auto lines = LoadingManager::SplitTips("one\r\ntwo\rthree\n\n\r\n four \n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "three");
    EXPECT_EQ(lines[3], " four ");
    EXPECT_TRUE(LoadingManager::SplitTips("").empty());
    EXPECT_TRUE(LoadingManager::SplitTips("\r\n\n\r").empty());
}

// A line the screen could not show (a stray control character, bytes that are not UTF-8) is left out and
// named by its line; blank lines are left out silently.
TEST(Tips, LinesThatAreNotTextAreLeftOutByNumber) {
    using namespace std::string_literals;  // "..."s keeps an embedded NUL
    const struct {
        std::string text;
        std::vector<std::string> tips;
        std::vector<int> notText;
    } cases[] = {
        {"one\ntwo"s, {"one", "two"}, {}},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x80\tok"s,
         {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x80\tok"},
         {}},
        {"good\n\x01 bad\r\nalso good"s, {"good", "also good"}, {2}},
        {"\xff\xfe\n\n   \nfine\nnul\0here"s, {"fine"}, {1, 5}},
        {"cut \xc3"s, {}, {1}},                // a sequence cut short at the end
        {"over\xc0\xaflong"s, {}, {1}},        // an overlong slash
        {"surrogate \xed\xa0\x80"s, {}, {1}},  // U+D800
        {"past \xf4\x90\x80\x80"s, {}, {1}},   // past U+10FFFF
        {"del \x7f"s, {}, {1}},
    };
    for (const auto& c : cases) {
        std::vector<int> notText;
        EXPECT_EQ(LoadingManager::SplitTips(c.text, notText), c.tips) << c.text;
        EXPECT_EQ(notText, c.notText) << c.text;
    }
}

TEST(Tips, LabelIsTrimmedUpperCaseRightAfterThePrefix) {
    EXPECT_EQ(LoadingManager::TipLabel("  keep moving, pilot!\t"), "Tips:KEEP MOVING, PILOT!");
    EXPECT_EQ(LoadingManager::TipLabel("x"), "Tips:X");
}

TEST(Tips, ShippedAssetHoldsAtLeastFifteenTips) {
    std::ifstream in(std::string(STARFLOCK_ASSETS_DIR) + "/Tut.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto lines = LoadingManager::SplitTips(text);
    EXPECT_GE(lines.size(), 15u);
    for (const auto& l : lines)
        EXPECT_LE(l.size(), 110u) << "too long for two lines on the loading screen: " << l;
}

class Loading : public SessionFixture {};

TEST_F(Loading, BarFillsInTwoHundredSixtyFramesThenTheLevelStarts) {
    gm().level = 2;
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_TRUE(Shown(loading()));
    EXPECT_EQ(GamePlayManager::state, StateGame::LOADING);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    PlayerController::isDie = true;
    const float height = loading().imgProgress->size.y;
    Frames(kLoadingFrames - 1);
    EXPECT_TRUE(Shown(loading()));
    EXPECT_FLOAT_EQ(loading().imgProgress->size.x, 518);
    EXPECT_FLOAT_EQ(loading().imgProgress->size.y, height);
    EXPECT_TRUE(PlayerController::isDie);
    Frames(1);
    EXPECT_FALSE(Shown(loading()));
    EXPECT_FLOAT_EQ(loading().imgProgress->size.x, 520);
    EXPECT_FALSE(PlayerController::isDie);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_EQ(LoadMap::idMap, 2);
}

TEST_F(Loading, TipIsOneLineOfTheAssetInUpperCase) {
    std::ifstream in(std::string(STARFLOCK_ASSETS_DIR) + "/Tut.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> labels;
    for (const auto& l : LoadingManager::SplitTips(text)) labels.push_back(LoadingManager::TipLabel(l));
    gm().ChangeState(Scene::GAMEPLAY);
    const std::string& tip = loading().txtTips->text;
    EXPECT_EQ(tip.rfind("Tips:", 0), 0u);
    EXPECT_NE(std::find(labels.begin(), labels.end(), tip), labels.end()) << tip;
    EXPECT_TRUE(std::none_of(tip.begin() + 5, tip.end(), [](unsigned char c) { return std::islower(c); }));
}

// Every shipped tip, as drawn: all of it lies on the screen, below the progress bar and above the ad banner
// along the bottom edge (the banner, drawn over the loading screen, is left out so that nothing of the tip
// can hide under it).
TEST_F(Loading, EveryShippedTipIsDrawnOnScreenBetweenTheBarAndTheBanner) {
    std::ifstream in(std::string(STARFLOCK_ASSETS_DIR) + "/Tut.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::string> tips = LoadingManager::SplitTips(text);
    ASSERT_FALSE(tips.empty());
    gm().ChangeState(Scene::GAMEPLAY);
    ASSERT_TRUE(Shown(loading()));
    const engine::UiRect* banner = testing::BannerStrip(scene());
    ASSERT_NE(banner, nullptr);
    const float bannerTop = testing::BannerTop(*banner);
    banner->node().SetActive(false);
    const engine::Node* frame = loading().node().Find("BarFrame");
    ASSERT_NE(frame, nullptr);
    const float barBottom = frame->TransformPoint({0, frame->GetComponent<engine::UiRect>()->Min().y, 0}).y;

    constexpr int kW = 540, kH = 960;
    engine::Renderer::SetOffscreenSize(kW, kH);
    auto picture = [&] {
        std::vector<engine::Color> px;
        EXPECT_TRUE(engine::Renderer::RenderOffscreen());
        px.resize(static_cast<size_t>(kW * kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                engine::Renderer::OffscreenPixel(x, y, px[static_cast<size_t>(y * kW + x)]);
        return px;
    };
    loading().txtTips->SetText("");
    const std::vector<engine::Color> without = picture();
    // World y of a row of the picture (12.8 world units tall).
    auto worldY = [](int row) { return 6.4f - (static_cast<float>(row) + 0.5f) * 12.8f / kH; };
    for (const std::string& tip : tips) {
        SCOPED_TRACE(tip);
        loading().txtTips->SetText(LoadingManager::TipLabel(tip));
        const std::vector<engine::Color> with = picture();
        int top = kH, bottom = -1, left = kW, right = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const engine::Color &a = with[static_cast<size_t>(y * kW + x)],
                                    &b = without[static_cast<size_t>(y * kW + x)];
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.02f)
                    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                    right = std::max(right, x);
            }
        ASSERT_GE(bottom, top) << "the tip is drawn";
        EXPECT_LT(worldY(top), barBottom) << "the tip reaches up to row " << top;
        EXPECT_GT(worldY(bottom), bannerTop) << "the tip reaches down to row " << bottom;
        EXPECT_GT(left, 0);
        EXPECT_LT(right, kW - 1);
    }
    banner->node().SetActive(true);
}

TEST_F(Loading, EnteredFromAFrozenPanelItStillTakesOneStepAFrame) {
    gm().ChangeState(Scene::GAMEPLAY);
    Frames(kLoadingFrames + 1);
    engine::Time::SetTimeScale(0);
    Frames(1);  // this frame's time is 0, as on a level-complete panel
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_TRUE(Shown(loading()));
    Frames(10);
    EXPECT_FLOAT_EQ(loading().imgProgress->size.x, 20);
}

// The tips come from a folder of their own, searched first; with `withGame` false it is the only root.
class TipsAsset : public SessionFixture {
  protected:
    void Use(const char* content, bool withGame) {
        dir_ = std::filesystem::temp_directory_path() / ("starflock-tips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        if (content) std::ofstream(dir_ / "Tut.txt") << content;
        std::vector<std::filesystem::path> roots{dir_};
        if (withGame) roots.insert(roots.end(), {STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        roots_ = roots;
    }
    void BeforeBuild() override { engine::Assets::SetRoots(roots_); }
    void TearDown() override {
        SessionFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }
    void ExpectOneErrorAndNoTip() {
        auto& errors = Capture(engine::LogType::Error);
        gm().ChangeState(Scene::GAMEPLAY);
        int aboutTips = 0;
        for (const auto& e : errors) aboutTips += e.find("Tut") != std::string::npos;
        EXPECT_EQ(aboutTips, 1);
        EXPECT_EQ(loading().txtTips->text, "");
        Frames(kLoadingFrames + 1);
        EXPECT_FALSE(Shown(loading()));
    }
    std::filesystem::path dir_;
    std::vector<std::filesystem::path> roots_;
};

class MissingTips : public TipsAsset {
  protected:
    void SetUp() override {
        Use(nullptr, false);
        TipsAsset::SetUp();
    }
};
class EmptyTips : public TipsAsset {
  protected:
    void SetUp() override {
        Use("\n  \r\n\n", true);
        TipsAsset::SetUp();
    }
};

// The tips file is read at every showing of the loading screen, so an edit on disk (a development run's
// too) is shown at the next one without any reload.
class EditedTips : public TipsAsset {
  protected:
    void SetUp() override {
        Use("Shoot the birds\n", true);
        TipsAsset::SetUp();
    }
};

TEST_F(EditedTips, TheNextLoadingScreenShowsTheEditedFile) {
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_EQ(loading().txtTips->text, "Tips:SHOOT THE BIRDS");
    Frames(kLoadingFrames + 1);
    std::ofstream(dir_ / "Tut.txt", std::ios::trunc) << "Mind the meteors\n";
    gm().ChangeState(Scene::SELECTLEVEL);
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_EQ(loading().txtTips->text, "Tips:MIND THE METEORS");
}

TEST_F(MissingTips, OneErrorAndNoTip) {
    ExpectOneErrorAndNoTip();
}
TEST_F(EmptyTips, OneErrorAndNoTip) {
    ExpectOneErrorAndNoTip();
}

}  // namespace
}  // namespace game
