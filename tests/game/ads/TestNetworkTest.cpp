// The test ad networks: loads answer after their unit's delay, fill at their fill rate, fail as their failure
// mode says, and replay from a seed without touching the game's own draws; the settings file and its faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/TestAdNetwork.h"
#include "tests/ReadableNames.h"

namespace game {
namespace {

using nlohmann::json;

// Each test gets a fresh scene with one overlay, which the networks' contexts are given. The
// global state is reset before and after, so tests do not leak into each other.
class TestNetworks : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Resets::All();
        scene_ = std::make_unique<engine::Scene>();
        overlay_ = &scene_->CreateRoot("Overlay").AddComponent<AdOverlay>();
    }
    void TearDown() override {
        // Order matters: the scene and its components go before the global state is reset.
        // overlay_ points into the scene and dangles from here on.
        scene_.reset();
        engine::Resets::All();
    }
    // The fixed default seed makes the fill draws repeat from run to run.
    std::shared_ptr<TestAdContext> Context(const AdsConfig& c, uint64_t seed = 7) {
        return std::make_shared<TestAdContext>(c, *overlay_, seed);
    }
    void Frames(int n) { engine::FrameLoop::RunFrames(n); }

    std::unique_ptr<engine::Scene> scene_;
    AdOverlay* overlay_ = nullptr;
};

struct LoadCase {
    const char* name;
    float fillRate;
    AdFailure failure;
    bool knownUnit;
    std::optional<bool> answer;  // loaded or failed; none: it never answers
    int frames;                  // when the answer comes, in frames of 1/60 s
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class UnitLoad : public TestNetworks, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(UnitLoad, AnswersAsItsUnitSays) {
    const LoadCase& c = GetParam();
    AdsConfig config = AdsConfig::NoFill();
    // Unit id, load delay, fill rate and failure mode. The delay of 0.5 s is 30 frames, hence the
    // 31 in the table: the answer comes with the frame after them, give or take one.
    config.primary.interstitial = {"unit", 0.5f, c.fillRate, c.failure};
    TestPrimaryNetwork net(Context(config));
    auto ad = net.CreateInterstitial(c.knownUnit ? "unit" : "another-unit");
    std::optional<bool> heard;
    int at = -1, frame = 0;
    ad->onLoaded = [&] {
        heard = true;
        at = frame;
    };
    ad->onFailedToLoad = [&] {
        heard = false;
        at = frame;
    };
    ad->Load(AdRequest{});
    EXPECT_FALSE(heard) << "never from inside the request";
    // Ten seconds of frames, twenty times the delay, is how long the timeout case must stay
    // silent; the others leave at their first answer.
    for (frame = 1; frame <= 600 && !heard; ++frame) Frames(1);
    // Both sides are optionals: loaded, failed and no answer are three different results, and an
    // empty one equals only std::nullopt.
    EXPECT_EQ(heard, c.answer);
    if (c.answer) {
        EXPECT_NEAR(at, c.frames, 1);
    }
    EXPECT_EQ(ad->IsLoaded(), c.answer.value_or(false));
}

// Fills and NoFill wait out the delay; Error and UnknownUnit fail on the next frame without it.
// UnknownUnit has a fill rate of 1, so its failure can come only from the id. Timeout's 0 frames
// is not read, as there is no answer to time.
INSTANTIATE_TEST_SUITE_P(Modes, UnitLoad,
                         ::testing::Values(LoadCase{"Fills", 1, AdFailure::NoFill, true, true, 31},
                                           LoadCase{"NoFill", 0, AdFailure::NoFill, true, false, 31},
                                           LoadCase{"Error", 0, AdFailure::Error, true, false, 1},
                                           LoadCase{"Timeout", 0, AdFailure::Timeout, true, std::nullopt, 0},
                                           LoadCase{"UnknownUnit", 1, AdFailure::NoFill, false, false, 1}),
                         testing_names::ByName());

// Twenty loads at a fill rate of one half: which of them fill.
std::vector<bool> Fills(std::shared_ptr<TestAdContext> ctx) {
    TestPrimaryNetwork net(std::move(ctx));
    RewardedVideoAd& video = net.RewardedVideo();
    std::vector<bool> out;
    video.onLoaded = [&] { out.push_back(true); };
    video.onFailedToLoad = [&] { out.push_back(false); };
    for (int i = 0; i < 20; ++i) {
        video.Load(AdRequest{}, "unit");
        // Frames run until this load has added its answer, so loads do not overlap and entry i
        // belongs to load i. The loop has no limit: it needs a unit that always answers, and an
        // answer that does not come inside Load, since the size is taken after that call.
        for (size_t before = out.size(); out.size() == before;) engine::FrameLoop::RunFrames(1);
    }
    return out;
}

TEST_F(TestNetworks, ASeedReplaysTheSameFillsAndTheGamesDrawsStayTheirs) {
    AdsConfig config = AdsConfig::NoFill();
    config.primary.rewardedVideo = {"unit", 0, 0.5f, AdFailure::NoFill};
    engine::Random::Seed(3);
    const uint64_t gameDraw = [] {
        engine::Random::Seed(3);
        return engine::Random::Next();
    }();
    // Seeding again puts the generator back where gameDraw was taken. If the twenty loads used up
    // even one of its draws, the next draw would differ.
    engine::Random::Seed(3);
    const std::vector<bool> first = Fills(Context(config, 11));
    EXPECT_EQ(engine::Random::Next(), gameDraw) << "ad loads leave the game's generator alone";
    EXPECT_EQ(Fills(Context(config, 11)), first);
    EXPECT_NE(Fills(Context(config, 12)), first);
    // At least four fills and four failures in twenty: a rate stuck near 0 or 1 would replay just
    // as well but fail here.
    EXPECT_GT(std::count(first.begin(), first.end(), true), 3);
    EXPECT_GT(std::count(first.begin(), first.end(), false), 3);
}

TEST_F(TestNetworks, TheSecondaryServesOnlyItsOwnGameAndAFailedShowAnswersFailed) {
    AdsConfig config = AdsConfig::NoFill();
    config.secondary.gameId = "game";
    config.secondary.video = {"", 0.2f, 1, AdFailure::NoFill};
    TestSecondaryNetwork wrong(Context(config));
    wrong.Initialize("other");
    // The delay of 0.2 s is 12 frames, so after 30 the wait is over and the wrong game id is what
    // keeps the video from being ready.
    Frames(30);
    EXPECT_FALSE(wrong.IsReady("video"));
    std::optional<ShowResult> result;
    wrong.Show("video", [&](ShowResult r) { result = r; });
    EXPECT_FALSE(result);
    Frames(2);
    EXPECT_EQ(result, ShowResult::Failed);

    TestSecondaryNetwork right(Context(config));
    right.Initialize("game");
    EXPECT_FALSE(right.IsReady("video"));
    Frames(30);
    EXPECT_TRUE(right.IsReady("video"));
    EXPECT_FALSE(right.IsReady("rewardedVideo")) << "its fill rate is 0";
}

// ---- the settings file
// -----------------------------------------------------------------------------------------------

json Shipped() {
    std::ifstream in(std::string(STARFLOCK_ASSETS_DIR) + "/Ads.json");
    return json::parse(in);
}

TEST(AdsConfigFile, TheShippedFileReads) {
    AdsConfig c;
    std::string error;
    ASSERT_TRUE(AdsConfig::Read(Shipped(), c, error)) << error;
    EXPECT_FALSE(c.primary.interstitial.unitId.empty());
    EXPECT_GT(c.primary.interstitial.closeAfter, 0);
    EXPECT_GT(c.primary.rewardedVideo.duration, 0);
    EXPECT_FALSE(c.secondary.gameId.empty());
}

struct BadField {
    const char* name;
    const char* pointer;  // what is changed, as a JSON pointer
    json value;           // null removes it
    const char* message;
};
void PrintTo(const BadField& c, std::ostream* os) {
    *os << c.name;
}

class AdsConfigFault : public ::testing::TestWithParam<BadField> {};

TEST_P(AdsConfigFault, NamesTheField) {
    const BadField& b = GetParam();
    json j = Shipped();
    const json::json_pointer p(b.pointer);
    // The key is erased through its parent: for /secondary/video that is the object at /secondary
    // and the key video. Assigning null instead would leave the key present.
    if (b.value.is_null())
        j[p.parent_pointer()].erase(p.back());
    else
        j[p] = b.value;
    AdsConfig c;
    std::string error;
    EXPECT_FALSE(AdsConfig::Read(j, c, error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AdsConfigFault,
    ::testing::Values(BadField{"NoPrimary", "/primary", nullptr, "primary: missing"},
                      BadField{"NoVideo", "/secondary/video", nullptr, "secondary.video: missing"},
                      BadField{"FillNotANumber", "/primary/banner/fillRate", "x",
                               "primary.banner.fillRate: expected a number"},
                      BadField{"FillAboveOne", "/primary/banner/fillRate", 1.5,
                               "primary.banner.fillRate: must lie between 0 and 1"},
                      BadField{"NegativeDelay", "/primary/rewardedVideo/loadDelay", -1,
                               "primary.rewardedVideo.loadDelay: must not be negative"},
                      BadField{"UnknownFailure", "/primary/interstitial/failure", "sometimes",
                               "primary.interstitial.failure: expected \"noFill\""},
                      BadField{"UnitNotAnObject", "/secondary/rewardedVideo", 3,
                               "secondary.rewardedVideo: expected an object"}),
    testing_names::ByName());

TEST(AdsConfigFile, ADamagedFileGivesOneMessageAndNoFill) {
    const auto root =
        std::filesystem::temp_directory_path() / ("starflock_ads_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // Two braces open and one closes, so this is not JSON. The temporary stream closes at the end
    // of the statement, which writes the text out before Load reads it.
    std::ofstream(root / "Ads.json") << "{\"primary\": {\"name\": 3}";
    engine::Assets::SetRoots({root});
    engine::Assets::ClearCache();
    std::vector<std::string> errors;
    const int id = engine::Log::Subscribe([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Error) errors.push_back(e.condition);
    });
    engine::Log::SetStderr(false);
    const AdsConfig& c = AdsConfig::Load();
    // Everything global is put back before the checks: ASSERT_EQ leaves the test at once on
    // failure, and this test has no fixture to clean up after it. The listener also holds a
    // reference to the local errors.
    engine::Log::Unsubscribe(id);
    engine::Log::SetStderr(true);
    engine::Assets::ClearCache();
    engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR});
    std::filesystem::remove_all(root);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Ads.json"), std::string::npos) << errors[0];
    // The addresses are compared: Load hands back the shared no-fill object itself, not an equal
    // copy.
    EXPECT_EQ(&c, &AdsConfig::NoFill());
    EXPECT_EQ(c.primary.rewardedVideo.fillRate, 0);
}

}  // namespace
}  // namespace game
