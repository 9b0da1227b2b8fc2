// Development runs: the settings panel leads to the ad diagnostics panel, whose two buttons ask for each ad
// kind and report on its status line, and F1 shows and hides the log overlay. Other runs have neither.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/ManagerAds.h"
#include "game/ads/TestAds.h"
#include "game/core/HDebug.h"
#include "tests/game/GameFixture.h"

namespace game {
namespace {

class DevTools : public testing::GameFixture {
  protected:
    void TearDown() override {
        GameFixture::TearDown();
        engine::Platform::SetDevelopmentBuild(false);
    }
    void Build(bool dev) {
        engine::Platform::SetDevelopmentBuild(dev);
        BuildGame();
        Seconds(3);  // the shipped load delays are over
    }
    TestAds* Panel() {
        engine::Node* n = scene().FindPath("Canvas/Home/PanelSetting/PanelTestAds");
        return n ? n->GetComponent<TestAds>() : nullptr;
    }
    void CloseAd() { ManagerAds::Ins->overlay->btnClose->Click(); }
};

TEST_F(DevTools, TheDiagnosticsPanelAsksForEachAdKindAndReports) {
    Build(true);
    TestAds* t = Panel();
    ASSERT_NE(t, nullptr);
    engine::Node* open = scene().FindPath("Canvas/Home/PanelSetting/TestAds");
    ASSERT_NE(open, nullptr);
    open->parent()->SetActive(true);  // the settings panel
    open->GetComponent<engine::UiButton>()->Click();
    Frames(1);  // it binds its buttons before its first frame
    ASSERT_TRUE(t->node().activeInHierarchy());

    t->showFullBtn->Click();
    EXPECT_EQ(t->desTxt->text, "Start Show Full");
    EXPECT_EQ(ManagerAds::Ins->Showing(), "interstitial");
    Seconds(3.1f);
    CloseAd();
    Frames(2);
    EXPECT_EQ(t->desTxt->text, "Close Full");

    t->showRewardBtn->Click();
    EXPECT_EQ(t->desTxt->text, "Start Show RW");
    ASSERT_EQ(ManagerAds::Ins->Showing(), "rewarded");
    CloseAd();
    Frames(2);
    EXPECT_EQ(t->desTxt->text, "Request RW Fail");

    Seconds(6);
    t->showRewardBtn->Click();
    ASSERT_EQ(ManagerAds::Ins->Showing(), "rewarded");
    Seconds(5.2f);
    CloseAd();
    Frames(2);
    EXPECT_EQ(t->desTxt->text, "Complete RW");
}

// The scene is built again while the panel's video plays: the new panel hears nothing of the old one's ad.
TEST_F(DevTools, APanelBuiltAgainWhileItsVideoPlaysHearsNothing) {
    Build(true);
    TestAds* t = Panel();
    ASSERT_NE(t, nullptr);
    engine::Handle<TestAds> asked = t;
    t->ShowReward();
    ASSERT_EQ(ManagerAds::Ins->Showing(), "rewarded");
    scene().Load("Game");
    Frames(2);
    ASSERT_FALSE(asked);
    Seconds(5.2f);
    CloseAd();
    Frames(2);
    EXPECT_NE(ManagerAds::Ins->Showing(), "rewarded");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->desTxt->text, "");
}

TEST_F(DevTools, F1ShowsAndHidesTheLogOverlay) {
    Build(true);
    engine::Node* overlay = scene().FindPath("Debug/HDebug");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeSelf());
    for (bool shown : {false, true}) {
        engine::Input::FeedKeyDown(engine::Key::F1);
        Frames(1);
        engine::Input::FeedKeyUp(engine::Key::F1);
        Frames(1);
        EXPECT_EQ(overlay->activeSelf(), shown);
    }
}

TEST_F(DevTools, OtherRunsHaveNeither) {
    Build(false);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(scene().FindPath("Canvas/Home/PanelSetting/TestAds"), nullptr);
    EXPECT_EQ(scene().FindPath("Debug"), nullptr);
}

}  // namespace
}  // namespace game
