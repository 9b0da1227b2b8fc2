// The test networks in the built game: a shown ad freezes the game beneath and takes every input, its close
// button works after the countdown, a rewarded video pays only when it has played to its end, an ad outlives
// the scene of the caller that asked for it, and the analytics log writes one JSON line per event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Modal.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AnalyticsLog.h"
#include "game/ads/ManagerAds.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/PanelGameOver.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

class AdsInGame : public testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        BuildGame();
        Seconds(3);  // the shipped delays: everything has loaded
    }
    ManagerAds& ads() { return *ManagerAds::Ins; }
    std::vector<std::string> Buttons() {
        std::vector<engine::UiButton*> list;
        engine::UiRouter::ActiveButtons(list);
        std::vector<std::string> names;
        for (auto* b : list) names.push_back(b->node().name());
        return names;
    }
    void Close() { ads().overlay->btnClose->Click(); }
};

TEST_F(AdsInGame, AnInterstitialFreezesTheGameTakesTheInputAndLetsTheCallerGoOnWhenClosed) {
    ASSERT_TRUE(ads().InterstitialLoaded());
    int calls = 0;
    ads().ShowInterstitial(ads(), [&] { ++calls; });
    EXPECT_EQ(ads().Showing(), "interstitial");
    EXPECT_TRUE(engine::Modal::IsOpen());
    engine::Time::SetTimeScale(1);
    engine::Input::FeedKeyDown(engine::Key::Num1);
    Frames(1);
    EXPECT_EQ(engine::Time::DeltaTime(), 0) << "the game beneath stands still";
    EXPECT_FALSE(engine::Input::KeyHeld(engine::Key::Num1)) << "and hears no key";
    EXPECT_EQ(Buttons(), std::vector<std::string>{"AdClose"});
    EXPECT_FALSE(ads().overlay->btnClose->interactable) << "not before the countdown";
    Close();
    EXPECT_EQ(ads().Showing(), "interstitial");
    Seconds(3);
    ASSERT_TRUE(ads().overlay->btnClose->interactable);
    Close();
    EXPECT_FALSE(engine::Modal::IsOpen());
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(engine::Time::DeltaTime(), 0);
}

TEST_F(AdsInGame, ARewardedVideoPaysWhenItEndsAndNotWhenClosedEarly) {
    // Early close: no reward, once.
    ASSERT_TRUE(ads().IsRewardVideoAvailable());
    std::vector<bool> heard;
    ads().ShowRewardedVideo(ads(), [&](bool r) { heard.push_back(r); });
    EXPECT_EQ(ads().Showing(), "rewarded");
    Seconds(1);
    ASSERT_TRUE(ads().overlay->btnClose->interactable);
    Close();
    Frames(2);
    EXPECT_EQ(heard, std::vector<bool>{false});

    // Watched to the end: the reward comes when it ends, while the card still shows.
    Seconds(10);
    ASSERT_TRUE(ads().IsRewardVideoAvailable());
    heard.clear();
    ads().ShowRewardedVideo(ads(), [&](bool r) { heard.push_back(r); });
    Seconds(5.2f);
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_EQ(ads().Showing(), "rewarded");
    Close();
    Frames(3);
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_EQ(ads().Showing(), "none");
}

// The scene is built again while the game-over interstitial shows (as an edited template file does in a
// development run): the ad stays, and closing it calls nothing of the session that asked for it.
TEST_F(AdsInGame, AnInterstitialOutlivesTheSessionThatAskedForIt) {
    GameManager::Instance->ChangeState(Scene::GAMEPLAY);
    Seconds(5);  // the loading screen
    ASSERT_TRUE(ads().InterstitialLoaded());
    engine::Handle<GamePlayManager> asked = GamePlayManager::Instance.get();
    ASSERT_TRUE(asked);
    asked->ChangeState(StateGame::GAMEOVER);
    ASSERT_EQ(ads().Showing(), "interstitial");

    scene().Load("Game");
    Frames(2);
    ASSERT_FALSE(asked) << "the session that asked is gone";
    GamePlayManager* now = GameManager::Instance->gamePlayManager;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(ads().Showing(), "interstitial") << "the ad is the manager's, not the scene's";
    Seconds(3);
    ASSERT_TRUE(ads().overlay->btnClose->interactable);
    Close();
    Frames(3);
    EXPECT_NE(ads().Showing(), "interstitial");
    ASSERT_TRUE(now->panelGameOver);
    EXPECT_FALSE(now->panelGameOver->node().activeInHierarchy()) << "the new session lost nothing";
}

TEST(AnalyticsLogFile, OneJsonLinePerEventBesideThePreferences) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("starflock_events_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = AnalyticsLog::BesidePrefs(dir / "prefs.json");
    EXPECT_EQ(file, dir / "prefs.events.jsonl");
    EXPECT_TRUE(AnalyticsLog::BesidePrefs({}).empty());
    const auto t0 = std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1798146605250);
    AnalyticsLog log(file, [t0] { return t0; });
    log.LogEvent("level_start");
    log.LogEvent("ad_rewarded_shown");
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_EQ(lines[0]["time"], "2026-12-24T21:10:05.250Z");
    EXPECT_EQ(lines[1]["name"], "ad_rewarded_shown");
}

}  // namespace
}  // namespace game
