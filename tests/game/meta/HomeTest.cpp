// The home screen's carousel and routes, and the settings panel.
#include <array>
#include <string>

#include "engine/app/App.h"
#include "engine/flow/Tween.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/ads/ManagerAds.h"
#include "game/gameplay/HomeManager.h"
#include "game/gameplay/Slide.h"
#include "tests/game/ads/BannerClearance.h"
#include "tests/game/meta/MenusFixture.h"

namespace game {
namespace {

using engine::Node;
using testing::BannerStrip;
using testing::ExpectClearOfBanner;
using testing::GameFixture;
using testing::MenusFixture;

// Checks the moving and routing parts of the home screen by letting game time pass and reading the
// result. The carousel tests wire a three-page Slide to bare nodes and sample the strip's position
// and the lit dot; the Home tests click the buttons of the full menus scene and read the scene,
// settings, balance or quit request that follows. Timing matters in both: samples are taken at
// fixed points of the carousel's cycle, and a button that changes the scene does so only after its
// press animation.
class Carousel : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Node& root = scene().CreateRoot("Home");
        // Inactive until the end of the setup, so Slide first runs with its strip, dots and
        // sprites all in place.
        root.SetActive(false);
        slide_ = &root.AddComponent<Slide>();
        strip_ = &root.CreateChild("Strip");
        Node& dots = root.CreateChild("Dots");
        for (int i = 0; i < 3; ++i) dots.CreateChild("Dot").AddComponent<engine::UiImage>();
        slide_->trnList = strip_;
        slide_->trnDot = &dots;
        // Pages lie 2 apart, so from x = 5 the strip rests at 5, 3 and 1, then slides on towards
        // -1, where the first page is repeated, and jumps back to 5.
        slide_->dis = 2;
        slide_->sprites.assign(3, engine::Sprite::White());
        slide_->spriteDots = {engine::Sprite::Load("sprites/ui/dot_off"),
                              engine::Sprite::Load("sprites/ui/dot_on")};
        strip_->SetPosition({5, 1, 0});
        root.SetActive(true);
        Frames(1);  // the carousel's first frame: t = 0
    }
    // Gives the index of the dot that shows the "on" sprite, or -1 if none does, and fails the
    // test when a second one is lit.
    int LitDot() {
        int lit = -1;
        Node& dots = *slide_->trnDot;
        for (int i = 0; i < dots.childCount(); ++i)
            if (dots.child(i).GetComponent<engine::UiImage>()->sprite == slide_->spriteDots[1]) {
                EXPECT_EQ(lit, -1) << "one dot at a time";
                lit = i;
            }
        return lit;
    }
    Slide* slide_ = nullptr;
    Node* strip_ = nullptr;
};

TEST_F(Carousel, RestsOnEachPageThenJumpsBackFromTheRepeatedFirst) {
    EXPECT_EQ(slide_->count, 3);
    // Sampled in the middle of each rest: every rest and every slide lasts a second.
    struct Rest {
        int page;  // the strip rests at pos minus page x dis
        int dot;
    } rests[] = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {1, 1}, {2, 2}, {0, 0}};
    float at = 0;
    for (const Rest& r : rests) {
        // The first sample falls half a second into the first rest. Each later one comes a rest
        // plus a slide on, at 2.5, 4.5 and 6.5 s; the last of these is page 0 again, after the
        // jump at 6 s.
        Seconds(at == 0 ? 0.5f : 2.0f);
        SCOPED_TRACE(at);
        EXPECT_NEAR(strip_->position().x, 5 - 2.0f * static_cast<float>(r.page), 1e-3f);
        EXPECT_EQ(strip_->position().y, 1.0f);
        EXPECT_EQ(slide_->index, r.page);
        EXPECT_EQ(LitDot(), r.dot);
        at += 2;
    }
}

TEST_F(Carousel, SlidesOnToTheRepeatedPageBeforeTheJump) {
    Seconds(5.5f);  // halfway through the slide from page 2 to page 3
    float x = strip_->position().x;
    // Page 2 rests at 1 and the repeated page lies at -1. Strictly between them, the strip is
    // still sliding and has not jumped back to 5.
    EXPECT_LT(x, 5 - 4.0f);
    EXPECT_GT(x, 5 - 6.0f);
    // Halfway through the slide the dot of the page being left is still the lit one.
    EXPECT_EQ(LitDot(), 2);
}

TEST_F(Carousel, PausesWithTheTimeScale) {
    engine::Time::SetTimeScale(0);
    Seconds(3);
    EXPECT_EQ(slide_->index, 0);
    EXPECT_EQ(strip_->position().x, 5.0f);
    // The time scale is shared by the whole process, so it is put back for later tests. A failed
    // EXPECT does not end the test, so this line is still reached.
    engine::Time::SetTimeScale(1);
}

class Home : public MenusFixture {
  protected:
    // `name` must be a child of Canvas/Home that carries a UiButton, as the result is dereferenced
    // at once.
    engine::UiButton& Button(const char* name) {
        return *Path(std::string("Canvas/Home/") + name).GetComponent<engine::UiButton>();
    }
    // Waits out the press animation, after which the action runs. Tests of actions that come at
    // once call Click() alone.
    void Press(engine::UiButton& b) {
        b.Click();
        Seconds(0.3f);
    }
};

TEST_F(Home, CampaignClearsTheEndlessFlagAndEndlessStartsAtLevelOne) {
    gm().isEndless = true;
    Press(Button("Start"));
    EXPECT_EQ(GameManager::scene, Scene::SELECTLEVEL);
    EXPECT_FALSE(gm().isEndless);
    gm().ChangeState(Scene::HOME);
    // Any level other than 1, so the 1 expected below has to come from the Endless button.
    gm().level = 7;
    Press(Button("Endless"));
    EXPECT_EQ(GameManager::scene, Scene::GAMEPLAY);
    EXPECT_TRUE(gm().isEndless);
    EXPECT_EQ(gm().level, 1);
}

TEST_F(Home, RateAndMoreGamesOpenTheStorePagesAtOnce) {
    // The rate address ends in the package id, so the id has to be set before the click.
    engine::Platform::SetPackageId("com.example.starflock");
    Button("Rate").Click();
    EXPECT_EQ(engine::Platform::LastOpenedURL(), std::string(ManagerAds::URL_RATE) + "com.example.starflock");
    Button("MoreGame").Click();
    EXPECT_EQ(engine::Platform::LastOpenedURL(),
              std::string(ManagerAds::URL_MORE) + ManagerAds::Ins->ID_MORE);
}

// The banner along the bottom edge takes presses for the ad: no button of the home screen reaches into it,
// not even its lowest pixels.
TEST_F(Home, NoButtonReachesUnderTheBanner) {
    const engine::UiRect* banner = BannerStrip(scene());
    ASSERT_NE(banner, nullptr);
    int checked = 0;
    for (const char* name : {"Start", "Endless", "Shop", "Setting", "Rate", "MoreGame"}) {
        ExpectClearOfBanner(Button(name).node(), *banner, name);
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(Home, ReturningHomeShowsTheBalanceSpentElsewhere) {
    gm().ChangeCoin(500);
    Press(Button("Shop"));
    EXPECT_EQ(GameManager::scene, Scene::SHOP);
    // Spent while the home screen is hidden: its text has to be written again on the way back to
    // show 500 - 120 = 380.
    gm().ChangeCoin(-120);
    gm().ChangeState(Scene::HOME);
    EXPECT_EQ(Path("Canvas/Home/Coin").GetComponent<engine::UiText>()->text, "380");
}

TEST_F(Home, SettingsShowTheSwitchesAsStored) {
    // A stored 1 means switched off: the music image then takes the sprite for false, and the
    // click below stores 0 and brings the sprite for true.
    engine::Prefs::SetInt("music", 1);
    gm().Init();  // reads the stored switches again
    Press(Button("Setting"));
    Node& panel = Path("Canvas/Home/PanelSetting");
    ASSERT_TRUE(panel.activeSelf());
    auto* sound = Path("Canvas/Home/PanelSetting/Sound").GetComponent<engine::UiImage>();
    auto* music = Path("Canvas/Home/PanelSetting/Music").GetComponent<engine::UiImage>();
    EXPECT_EQ(sound->sprite, gm().checkSprite(true));
    EXPECT_EQ(music->sprite, gm().checkSprite(false));
    Path("Canvas/Home/PanelSetting/Music").GetComponent<engine::UiButton>()->Click();  // no press animation
    EXPECT_EQ(music->sprite, gm().checkSprite(true));
    EXPECT_EQ(engine::Prefs::GetInt("music"), 0);
}

// Escape (a phone's back key) closes what is over the home screen and goes back from the other screens; on
// the home screen itself, with nothing over it, it leaves the game.
TEST_F(Home, EscapeGoesBackAndLeavesTheGameOnlyFromTheHomeScreenItself) {
    // The frame between down and up lets the game see the key pressed; the release makes the next
    // call count as a new press.
    auto escape = [this] {
        engine::Input::FeedKeyDown(engine::Key::Escape);
        Frames(1);
        engine::Input::FeedKeyUp(engine::Key::Escape);
        Seconds(0.3f);  // a button's press animation
    };
    Press(Button("Setting"));
    Node& panel = Path("Canvas/Home/PanelSetting");
    ASSERT_TRUE(panel.activeSelf());
    escape();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(engine::App::QuitRequested()) << "over the settings panel";
    Press(Button("Start"));
    ASSERT_EQ(GameManager::scene, Scene::SELECTLEVEL);
    escape();
    EXPECT_EQ(GameManager::scene, Scene::HOME);
    EXPECT_FALSE(engine::App::QuitRequested()) << "on the level map";
    // The panel is closed and the scene is HOME by now, so there is nothing left to go back from.
    escape();
    EXPECT_TRUE(engine::App::QuitRequested());
}

}  // namespace
}  // namespace game
