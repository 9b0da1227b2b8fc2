// The in-game panels: coins and the high score, the continue offer, and buttons that work on a frozen game.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/PrefKeys.h"
#include "game/meta/SelectLevelManager.h"
#include "tests/game/ads/BannerClearance.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using engine::Prefs;
using testing::BannerStrip;
using testing::ExpectClearOfBanner;
using testing::SessionFixture;

// The helpers give a test a known coin count and score before a panel opens, because payouts are
// derived from the score, and run a pressed button's animation to its end before the result is
// checked.
class Panels : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Enter();
    }
    // The press animation takes 0.2 s of real time, which passes at time scale 0 too.
    void Press(const engine::Node& n) {
        // The click acts only once the animation is over, so the frames must outlast it: at 60
        // frames a second, 14 of them are about 0.23 s. With fewer, the checks after a press would
        // still see the old state.
        Tap(n);
        Frames(14);
    }
    // ChangeCoin and SetScore add to the current value, so the difference is passed to land on an
    // exact amount: with 499 coins held, asking for 40 passes -459. The ASSERT ends only this
    // helper, not the calling test.
    void ToGameOver(int coins, int score) {
        gm().ChangeCoin(coins - gm().coin);
        gpm().SetScore(score - gpm().score);
        gpm().ChangeState(StateGame::GAMEOVER);
        ASSERT_TRUE(Shown(gameOver()));
    }
    // Preference writes to disk while `fn` runs.
    template <class F>
    int Writes(F fn) {
        // The process id keeps test processes that run side by side from sharing a file.
        const auto file =
            std::filesystem::temp_directory_path() / ("starflock-high-" + std::to_string(::getpid()));
        std::filesystem::remove(file);
        // A copy of the current preferences is carried into the file-backed store, so `fn` meets
        // the values the test has set, such as a stored high score.
        const auto values = Prefs::Store().values();
        Prefs::Open(file);
        for (const auto& [k, v] : values) Prefs::SetInt(k, v);
        int writes = 0;
        // Installed after the values are copied over, so that only the writes of `fn` count. The
        // comparison adds 1 at the TempWritten stage and 0 at the others, giving one count per
        // write.
        Prefs::Store().SetFaultHook([&](engine::PrefStore::Stage st) {
            writes += st == engine::PrefStore::Stage::TempWritten;
            return true;
        });
        fn();
        // The hook refers to the local `writes`, so it must be gone before this function returns.
        Prefs::Store().SetFaultHook({});
        // What `fn` changed is carried back into the in-memory store, so the caller can still read
        // the result, for example a raised high score, after the file is deleted.
        const auto kept = Prefs::Store().values();
        Prefs::OpenInMemory();
        for (const auto& [k, v] : kept) Prefs::SetInt(k, v);
        std::filesystem::remove(file);
        return writes;
    }
};

// The banner stays along the bottom through play: no button of the four panels reaches under it.
TEST_F(Panels, NoPanelButtonReachesUnderTheBanner) {
    const engine::UiRect* banner = BannerStrip(scene());
    ASSERT_NE(banner, nullptr);
    const engine::Component* panels[] = {&pause(), &complete(), &gameOver(), &moreLive()};
    int checked = 0;
    for (const engine::Component* panel : panels) {
        std::vector<engine::UiButton*> buttons;
        panel->node().GetComponentsInChildren(buttons, true);
        for (const engine::UiButton* b : buttons) {
            ExpectClearOfBanner(b->node(), *banner, panel->node().name() + "/" + b->node().name());
            ++checked;
        }
    }
    // Guards against a loop that finds few or no buttons and so passes without checking anything.
    EXPECT_GE(checked, 12) << "every panel's buttons";
}

// The payout is 1.5 times the score, rounded down: 7 gives 10.5, so 10 coins, and 3 + 10 = 13.
// Doubling pays the same 10 once more, for 23 in hand, while the panel's label shows the level's
// total of 20.
TEST_F(Panels, LevelCompleteWithScoreSevenEarnsTenAndDoublingShowsTwenty) {
    int clears = 0;
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this, [&](const Payload&) { ++clears; });
    gm().ChangeCoin(3);
    gpm().SetScore(7);
    LoadMap::idBoss = -1;
    gpm().ChangeState(StateGame::NEXTLEVEL);
    // Longer than the 2 s wait between winning and the panel opening.
    Seconds(2.6f);
    ASSERT_TRUE(Shown(complete()));
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(gm().coin, 13);
    EXPECT_EQ(complete().coin, 10);
    EXPECT_EQ(complete().txtCoin->text, "10");
    EXPECT_EQ(complete().txtScore->text, "7");
    EXPECT_EQ(Prefs::GetInt(prefkeys::kMax), gm().level + 1);
    EXPECT_TRUE(Shown(*complete().btnX2));
    complete().btnX2->Click();  // no press animation: the video is asked for at once
    EXPECT_EQ(gm().coin, 23);
    EXPECT_EQ(complete().txtCoin->text, "20");
    // The button goes away once used, so one win cannot be doubled twice.
    EXPECT_FALSE(complete().btnX2->node().activeSelf());
}

TEST_F(Panels, HighScoreRisesOnLevelCompleteOnlyAndIsRewrittenWhenEqual) {
    // Shows the level-complete panel over a stored high score; returns the preference writes it made.
    auto complete = [&](int high, int score) {
        Prefs::SetInt(prefkeys::kHigh, high);
        gpm().SetScore(score - gpm().score);
        // The lambda has the same name as the fixture's accessor, hence `this->` to reach the
        // panel.
        int writes = Writes([&] { Extensions::Show(this->complete(), 0); });
        EXPECT_EQ(this->complete().txtHighScore->text, std::to_string(Prefs::GetInt(prefkeys::kHigh)));
        // Hidden again so that the next call opens the panel afresh.
        Extensions::Hide(this->complete());
        return writes;
    };
    // A score under the record gives the baseline: whatever else opening the panel writes is in
    // both counts, so the difference of one below is the high score alone.
    const int below = complete(9, 7);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kHigh), 9);
    const int equal = complete(7, 7);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kHigh), 7);
    EXPECT_EQ(equal, below + 1) << "an equal score is written again";
    complete(5, 7);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kHigh), 7);
    // Game over never raises it.
    Prefs::SetInt(prefkeys::kHigh, 5);
    ToGameOver(0, 9);
    EXPECT_EQ(Prefs::GetInt(prefkeys::kHigh), 5);
    EXPECT_EQ(gameOver().txtHighScore->text, "5");
    EXPECT_EQ(gameOver().txtScore->text, "9");
}

// Half the score is rounded down: 9 gives 4, so 100 coins become 104 in endless. A campaign loss
// pays nothing and leaves the continue button in its place.
TEST_F(Panels, GameOverPaysHalfTheScoreInEndlessAndOffersNoContinue) {
    struct Case {
        bool endless;
        int coinsAfter;
    } cases[] = {{false, 100}, {true, 104}};
    for (const auto& c : cases) {
        gm().isEndless = c.endless;
        ToGameOver(100, 9);
        EXPECT_EQ(gm().coin, c.coinsAfter);
        EXPECT_EQ(gameOver().txtCoin->node().activeSelf(), c.endless);
        EXPECT_EQ(gameOver().btnMoreLive->node().activeSelf(), !c.endless);
        if (c.endless) {
            EXPECT_EQ(gameOver().txtCoin->text, "4");
        }
        // An outcome stands for the whole attempt, so without this reset the second case would
        // still be in the first one's game over.
        gpm().SetDefault();  // the next attempt
    }
}

TEST_F(Panels, BuyingAContinueNeedsFiveHundredCoinsAndRevivesTheShip) {
    gpm().SetHealth(-1);  // the hit that ended the attempt
    ToGameOver(499, 12);
    Press(gameOver().btnMoreLive->node());
    ASSERT_TRUE(Shown(moreLive()));
    EXPECT_FALSE(moreLive().btnBuyCoin->interactable);
    // A tap on the disabled button, given the full time of a press, must neither take coins nor
    // close the panel.
    Tap(moreLive().btnBuyCoin->node());
    Frames(14);
    EXPECT_EQ(gm().coin, 499);
    EXPECT_TRUE(Shown(moreLive()));

    // The offer is closed and opened again around the extra coin, so that the button is judged on
    // the new total of 500, exactly the price.
    moreLive().node().SetActive(false);
    gm().ChangeCoin(1);
    gpm().bullet = 4;
    Press(gameOver().btnMoreLive->node());
    EXPECT_TRUE(moreLive().btnBuyCoin->interactable);
    Press(moreLive().btnBuyCoin->node());
    EXPECT_EQ(gm().coin, 0);
    EXPECT_FALSE(Shown(moreLive()));
    EXPECT_FALSE(Shown(gameOver()));
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_EQ(engine::Time::TimeScale(), PlayerController::kSlowMotion) << "no finger on the ship yet";
    EXPECT_TRUE(ship().btnPause->node().activeSelf());
    EXPECT_EQ(gpm().health, 1) << "the HUD shows the life the continue bought";
    EXPECT_EQ(gpm().txtHealth->text, "1");
    EXPECT_TRUE(ship().node().activeSelf());
    EXPECT_EQ(gpm().bullet, 4) << "a campaign continue keeps the weapon level";
    EXPECT_EQ(gpm().score, 12) << "the level goes on";
}

// The weapon level falls from 5 to 2 in endless. The video continue leaves the 40 coins alone but
// sets a static flag that disables its button from the next frame on; entering gameplay clears the
// flag for the next level.
TEST_F(Panels, EndlessContinueCostsThreeWeaponLevelsAndAVideoOneIsFree) {
    gm().isEndless = true;
    gpm().bullet = 5;
    moreLive().Continues();
    EXPECT_EQ(gpm().bullet, 2);
    gm().isEndless = false;
    ToGameOver(40, 3);
    moreLive().ShowPanel();
    moreLive().MoreLive();
    EXPECT_TRUE(GamePlayManager::IsShowVideo);
    EXPECT_EQ(gm().coin, 40);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    Frames(1);
    EXPECT_FALSE(moreLive().btnShowVideo->interactable);
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_FALSE(GamePlayManager::IsShowVideo);
}

// The video button used to look live (its bright icon and label on it) while no video could be shown.
TEST_F(Panels, TheContinueButtonsLookAsUsableAsTheyAre) {
    ToGameOver(499, 1);
    moreLive().ShowPanel();
    auto alpha = [](engine::UiButton& b, const char* child) {
        return b.node().Find(child)->GetComponent<engine::UiImage>()->color.a;
    };
    // The alpha expected of a button's icon: full when it can be used, dimmed when it cannot.
    auto look = [](bool on) { return on ? 1.0f : Extensions::kDisabledContentAlpha; };
    for (bool used : {true, false}) {
        SCOPED_TRACE(used ? "video continue used" : "video continue not used yet");
        GamePlayManager::IsShowVideo = used;
        Frames(1);
        engine::UiButton& video = *moreLive().btnShowVideo;
        // Only a used-up video continue has a fixed answer. Otherwise the button depends on
        // whether a video can be shown, so the test just asks that the icon agrees with it.
        if (used) {
            EXPECT_FALSE(video.interactable);
        }
        EXPECT_FLOAT_EQ(alpha(video, "Video"), look(video.interactable));
    }
    EXPECT_FALSE(moreLive().btnBuyCoin->interactable);
    EXPECT_FLOAT_EQ(alpha(*moreLive().btnBuyCoin, "Coin"), look(false));
    gm().ChangeCoin(1);
    // Shown again after the coin count reaches 500, since the buy button is checked against the
    // new total.
    moreLive().ShowPanel();
    EXPECT_TRUE(moreLive().btnBuyCoin->interactable);
    EXPECT_FLOAT_EQ(alpha(*moreLive().btnBuyCoin, "Coin"), look(true));
}

TEST_F(Panels, OnlyAClickBesideTheContinueCardClosesIt) {
    ToGameOver(0, 1);
    moreLive().ShowPanel();
    Tap(*moreLive().goBg);  // its middle lies under the card
    Frames(1);
    EXPECT_TRUE(Shown(moreLive()));
    // A point low on the screen, clear of the card. The game-over panel underneath must survive
    // the click, or the player would be left with no panel to choose from.
    engine::UiRouter::PointerDown({0, -5.0f}, {});
    engine::UiRouter::PointerUp({0, -5.0f}, {});
    Frames(1);
    EXPECT_FALSE(Shown(moreLive()));
    EXPECT_TRUE(Shown(gameOver()));
}

TEST_F(Panels, PauseButtonsWorkWhileFrozen) {
    Press(*scene().FindPath("Canvas/GamePlay/Pause"));
    ASSERT_TRUE(Shown(pause()));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(pause().checkSound->sprite, gm().checkSprite(gm().sound));
    Press(*pause().node().Find("Resume"));
    EXPECT_FALSE(Shown(pause()));
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    // Resumed without a finger on the ship: released, as after a lift.
    EXPECT_EQ(engine::Time::TimeScale(), PlayerController::kSlowMotion);
    EXPECT_TRUE(ship().btnPause->node().activeSelf());

    gpm().SetScore(5);
    gpm().ChangeState(StateGame::PAUSE);
    // State PLAY after the 14 frames of a press also shows that a retry skips the loading screen,
    // which alone takes 260 frames.
    Press(*pause().node().Find("Again"));
    EXPECT_FALSE(Shown(pause()));
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_EQ(engine::Time::TimeScale(), PlayerController::kSlowMotion);
    EXPECT_TRUE(ship().btnPause->node().activeSelf());
}

TEST_F(Panels, MenuFromPausePaysHalfTheScoreInEndlessOnly) {
    struct Case {
        bool endless;
        int coins;
    } cases[] = {{false, 0}, {true, 4}};
    for (const auto& c : cases) {
        // The Menu button of the round before left for the home screen, so each round enters
        // gameplay again and waits out the loading bar. SetScore(9) adds to the score, so the
        // expected 4 coins also rely on the entry having reset it to 0.
        gm().ChangeState(Scene::GAMEPLAY);
        Frames(kLoadingFrames + 1);
        gm().ChangeCoin(-gm().coin);
        gm().isEndless = c.endless;
        gpm().SetScore(9);
        gpm().ChangeState(StateGame::PAUSE);
        Press(*pause().node().Find("Menu"));
        EXPECT_EQ(GameManager::scene, Scene::HOME);
        EXPECT_EQ(gm().coin, c.coins);
        // Pausing froze time; the home screen needs it running again.
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    }
}

TEST_F(Panels, NextGoesToTheFollowingLevelOrBackToTheMapAfterTheLast) {
    const int last = gm().selectLevelManager->LevelCount();
    gm().level = last;
    // Opens the panel directly, without playing the level or waiting for the win.
    Extensions::Show(complete(), 0);
    complete().ClickNext(*complete().node().Find("Next")->GetComponent<engine::UiButton>());
    EXPECT_EQ(GameManager::scene, Scene::SELECTLEVEL) << "at once, without the press animation";
    EXPECT_EQ(gm().level, last);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    gm().level = 1;
    gm().ChangeState(Scene::GAMEPLAY);
    Frames(kLoadingFrames + 1);
    Extensions::Show(complete(), 0);
    Press(*complete().node().Find("Next"));
    EXPECT_EQ(gm().level, 2);
    EXPECT_EQ(GameManager::scene, Scene::GAMEPLAY);
    // The press takes 14 frames and the bar 260, so the next level's loading screen is still up
    // here.
    EXPECT_TRUE(Shown(loading()));
    EXPECT_FALSE(Shown(complete()));
}

}  // namespace
}  // namespace game
