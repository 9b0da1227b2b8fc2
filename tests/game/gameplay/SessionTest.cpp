// The session: HUD counters, the weapon rule, the state table, the win sequence and endless chaining.
#include <algorithm>
#include <cmath>

#include "engine/flow/Timers.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/meta/SelectLevelManager.h"
#include "tests/game/gameplay/SessionFixture.h"

namespace game {
namespace {

using testing::SessionFixture;

// Puts GamePlayManager through its setters and its state table, then checks the value, the HUD
// label, the visible panel and the time scale each should leave behind. SetUp enters gameplay
// without a level, so every test begins in PLAY at normal speed. Numbers go through setters that
// take a change rather than a new value, weapons go through the event dispatcher, and screens go
// through ChangeState. The session's state and LoadMap's boss and map ids are static, and one
// session serves a whole table of cases, so each loop resets what the previous row may have
// changed.
class Session : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Enter();
    }
    // Goes through the dispatcher as a real weapon change does, so the session's subscription is
    // tested along with the rule.
    void PostWeapon(TypeBullet t) { EventDispatcher::Instance().PostEvent(EventID::Bullet, t); }
};

TEST_F(Session, EnteringStartsFromTheConfigurationWithEveryLabelWritten) {
    const DataGame& d = gm().data();
    EXPECT_EQ(gpm().health, d.Health);
    EXPECT_EQ(gpm().rocket, d.Rocket);
    EXPECT_EQ(gpm().mana, d.Mana);
    // Weapon level and score start at fixed values, while health, rockets and mana come from the
    // configuration.
    EXPECT_EQ(gpm().bullet, 1);
    EXPECT_EQ(gpm().score, 0);
    EXPECT_EQ(gpm().map, gm().level);
    EXPECT_EQ(gpm().txtHealth->text, std::to_string(d.Health));
    EXPECT_EQ(gpm().txtBullet->text, "1");
    EXPECT_EQ(gpm().txtScore->text, "Score: 0");
    EXPECT_EQ(gpm().txtMap->text, "Map: " + std::to_string(gm().level));
    EXPECT_TRUE(gpm().txtMap->enabled);
    EXPECT_TRUE(Shown(field()));
    EXPECT_FALSE(Shown(pause()));
}

// A change that would take health below zero is refused whole, not cut to fit: 3 - 2 gives 1, but
// 1 - 2 would be -1, so health stays at 1.
TEST_F(Session, HealthNeverGoesBelowZero) {
    struct Case {
        int start, delta, expect;
    } cases[] = {{1, -1, 0}, {0, -1, 0}, {2, 1, 3}, {3, -2, 1}, {1, -2, 1}};
    for (const auto& c : cases) {
        gpm().health = c.start;
        gpm().SetHealth(c.delta);
        EXPECT_EQ(gpm().health, c.expect) << c.start << " " << c.delta;
        EXPECT_EQ(gpm().txtHealth->text, std::to_string(c.expect));
    }
}

// Unlike health, the weapon level is clamped: 3 - 10 lands on 1 instead of leaving the 3 in place.
TEST_F(Session, WeaponLevelNeverGoesBelowOne) {
    struct Case {
        int start, delta, expect;
    } cases[] = {{3, -10, 1}, {1, 2, 3}, {2, -1, 1}, {1, -1, 1}, {5, 0, 5}};
    for (const auto& c : cases) {
        gpm().bullet = c.start;
        gpm().SetBullet(c.delta);
        EXPECT_EQ(gpm().bullet, c.expect) << c.start << " " << c.delta;
        EXPECT_EQ(gpm().txtBullet->text, std::to_string(c.expect));
    }
}

// A rocket costs 25 mana, and one call converts once at most. 20 + 10 = 30 leaves 5 and adds a
// rocket; 0 + 60 leaves 35, still enough for another, but adds only one. Exactly 25 converts and
// leaves 0.
TEST_F(Session, ManaBecomesARocketAtMostOncePerCall) {
    struct Case {
        int mana, delta, expectMana, rockets;
    } cases[] = {{20, 10, 5, 1}, {0, 24, 24, 0}, {24, 1, 0, 1}, {0, 60, 35, 1}, {30, -10, 20, 0}};
    for (const auto& c : cases) {
        // Written straight to the field, so setting up a row can't trigger a conversion itself.
        gpm().mana = c.mana;
        // SetRocket adds its argument, so passing the difference brings the count to 2 whatever
        // the last row left: from 3 it adds -1.
        gpm().SetRocket(2 - gpm().rocket);
        gpm().SetMana(c.delta);
        EXPECT_EQ(gpm().mana, c.expectMana) << c.mana << " + " << c.delta;
        EXPECT_EQ(gpm().rocket, 2 + c.rockets) << c.mana << " + " << c.delta;
        EXPECT_EQ(gpm().txtMana->text, std::to_string(c.expectMana));
        EXPECT_EQ(gpm().txtRocket->text, std::to_string(2 + c.rockets));
    }
}

TEST_F(Session, ScoreLabelCarriesItsPrefix) {
    gpm().SetScore(7);
    // The second call adds to the first, 7 + 5 = 12, and the label shows the total.
    gpm().SetScore(5);
    EXPECT_EQ(gpm().score, 12);
    EXPECT_EQ(gpm().txtScore->text, "Score: 12");
}

// Held kind Bullet2 at level 3, then one weapon event.
TEST_F(Session, WeaponRuleForEveryPayload) {
    // The held kind or BulletAll raises the level from 3 to 4. Another weapon kind replaces the
    // held one and keeps level 3. Power changes neither but opens the maximum-fire window, and
    // None leaves kind, level and window alone.
    struct Case {
        TypeBullet payload;
        int level;
        TypeBullet kind;
        bool maxFire;
    } cases[] = {
        {TypeBullet::Bullet2, 4, TypeBullet::Bullet2, false},
        {TypeBullet::BulletAll, 4, TypeBullet::Bullet2, false},
        {TypeBullet::Bullet1, 3, TypeBullet::Bullet1, false},
        {TypeBullet::Bullet3, 3, TypeBullet::Bullet3, false},
        {TypeBullet::BulletLaser, 3, TypeBullet::BulletLaser, false},
        {TypeBullet::Bullet4, 3, TypeBullet::Bullet4, false},
        {TypeBullet::Bullet5, 3, TypeBullet::Bullet5, false},
        {TypeBullet::Power, 3, TypeBullet::Bullet2, true},
        {TypeBullet::None, 3, TypeBullet::Bullet2, false},
    };
    for (const auto& c : cases) {
        gpm().typeBullet = TypeBullet::Bullet2;
        gpm().bullet = 3;
        ship().isMaxBullet = false;
        // Clears timers left by the previous row, so one found running below must have been
        // started by this row's event.
        ship().CancelInvoke();
        PostWeapon(c.payload);
        EXPECT_EQ(gpm().bullet, c.level) << Name(c.payload);
        EXPECT_EQ(gpm().typeBullet, c.kind) << Name(c.payload);
        EXPECT_EQ(ship().isMaxBullet, c.maxFire) << Name(c.payload);
        EXPECT_EQ(gpm().txtBullet->text, std::to_string(c.level)) << Name(c.payload);
        // The ship re-armed: a volley timer for the held kind, or the maximum-fire window.
        const bool beam = c.kind == TypeBullet::BulletLaser || c.kind == TypeBullet::Bullet5;
        if (c.maxFire) {
            EXPECT_TRUE(ship().IsInvoking("CancelMaxBullet"));
        } else {
            // The laser and Bullet5 are beams and run no volley timer; every other kind must have
            // one, even after None, which changes nothing else.
            EXPECT_EQ(ship().IsInvoking("FireBullet"), !beam) << Name(c.payload);
        }
    }
}

TEST_F(Session, DebugKeysSelectLaserAndKindsFourAndFive) {
    struct Case {
        engine::Key key;
        TypeBullet kind;
    } cases[] = {{engine::Key::Num1, TypeBullet::BulletLaser},
                 {engine::Key::Num2, TypeBullet::Bullet4},
                 {engine::Key::Num3, TypeBullet::Bullet5}};
    for (const auto& c : cases) {
        engine::Input::FeedKeyDown(c.key);
        // The key is read during a frame, so one has to run while it is down; the release gets its
        // own frame before the next key.
        Frames(1);
        engine::Input::FeedKeyUp(c.key);
        Frames(1);
        EXPECT_EQ(gpm().typeBullet, c.kind);
        // Entering gives level 1, and choosing another kind this way doesn't raise it.
        EXPECT_EQ(gpm().bullet, 1);
    }
}

TEST_F(Session, PauseShowsThePanelAtOnceAndFreezesTheGame) {
    gpm().ChangeState(StateGame::PAUSE);
    EXPECT_EQ(GamePlayManager::state, StateGame::PAUSE);
    // No frame runs between the change and this check, so the panel has to be up as soon as
    // ChangeState returns.
    EXPECT_TRUE(Shown(pause()));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
}

// The window losing focus (another window, minimised) pauses a level in play and nothing else; coming back
// leaves the pause panel up for the player to resume.
TEST_F(Session, LosingTheWindowsFocusPausesOnlyALevelInPlay) {
    struct Case {
        StateGame before;
        StateGame after;
    };
    const Case cases[] = {{StateGame::PLAY, StateGame::PAUSE},
                          {StateGame::LOADING, StateGame::LOADING},
                          {StateGame::GAMEOVER, StateGame::GAMEOVER},
                          {StateGame::NEXTLEVEL, StateGame::NEXTLEVEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        // The PLAY row leaves the pause panel up; without hiding it, the LOADING row would find it
        // shown and fail.
        Extensions::Hide(pause());
        // Assigned directly, because ChangeState would also open panels, alter the time scale or
        // start the win sequence.
        GamePlayManager::state = c.before;
        engine::Platform::SetFocus(false);
        // Checked without running a frame: the focus change has to take effect inside SetFocus.
        EXPECT_EQ(GamePlayManager::state, c.after);
        EXPECT_EQ(Shown(pause()), c.after == StateGame::PAUSE);
        engine::Platform::SetFocus(true);
        EXPECT_EQ(GamePlayManager::state, c.after);
    }
}

TEST_F(Session, GameOverShowsItsPanelFrozenAndLogs) {
    // Must come before the state change, since Capture collects only messages logged after it is
    // called.
    auto& messages = Capture(engine::LogType::Message);
    gpm().ChangeState(StateGame::GAMEOVER);
    EXPECT_EQ(GamePlayManager::state, StateGame::GAMEOVER);
    EXPECT_TRUE(Shown(gameOver()));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Gameover"), messages.end());
}

TEST_F(Session, LoadingStateHidesEveryPanelAtNormalSpeed) {
    // Game over sets the time scale to 0 and opens its panel, and the next two lines open the
    // others, so the checks below prove that LOADING undoes all of it.
    gpm().ChangeState(StateGame::GAMEOVER);
    Extensions::Show(pause(), 0);
    Extensions::Show(complete(), 0);
    gpm().ChangeState(StateGame::LOADING);
    EXPECT_EQ(GamePlayManager::state, StateGame::LOADING);
    EXPECT_FALSE(Shown(pause()));
    EXPECT_FALSE(Shown(complete()));
    EXPECT_FALSE(Shown(gameOver()));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// An idBoss of -1 means no boss; 0 is a valid boss and already gets the long wait.
TEST_F(Session, WinWaitsTwoSecondsWithoutBossAndSevenWithOne) {
    struct Case {
        int idBoss;
        float delay;
    } cases[] = {{-1, 2.0f}, {0, 7.0f}, {3, 7.0f}};
    for (const auto& c : cases) {
        GamePlayManager::state = StateGame::PLAY;
        // Off centre, so that its arrival at the origin later proves the ship was moved there.
        ship().node().SetPosition({1.5f, -4, 0});
        LoadMap::idBoss = c.idBoss;
        gpm().ChangeState(StateGame::NEXTLEVEL);
        Seconds(c.delay - 0.1f);
        // Asking for NEXTLEVEL doesn't switch at once: the state stays PLAY through the wait.
        // Without a boss it is checked at 1.9 s and again at 2.05 s, either side of the 2 s mark.
        EXPECT_EQ(GamePlayManager::state, StateGame::PLAY) << c.idBoss;
        Seconds(0.15f);
        EXPECT_EQ(GamePlayManager::state, StateGame::NEXTLEVEL) << c.idBoss;
        EXPECT_FALSE(Shown(complete())) << "the panel waits for the ship";
        // Enough for the ship to reach the centre; only then does the panel open and the game
        // freeze.
        Seconds(0.5f);
        EXPECT_NEAR(ship().node().position().x, 0, 1e-4);
        EXPECT_NEAR(ship().node().position().y, 0, 1e-4);
        EXPECT_TRUE(Shown(complete())) << c.idBoss;
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        gpm().SetDefault();  // the next attempt
    }
}

TEST_F(Session, EndlessLoadsTheNextLevelInPlaceUntilTheLast) {
    const int last = gm().selectLevelManager->LevelCount();
    // With fewer than two levels, last - 1 would not name a level that has another after it.
    ASSERT_GE(last, 2);
    gm().isEndless = true;
    LoadMap::idBoss = -1;
    LoadMap::idMap = last - 1;
    gpm().ChangeState(StateGame::NEXTLEVEL);
    // Longer than the 2 s wait and the ship's half-second move together, so a complete panel would
    // have appeared by now if one were coming.
    Seconds(3);
    EXPECT_FALSE(Shown(complete()));
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);

    // No level follows the last one, so even an endless run ends with the complete panel.
    LoadMap::idMap = last;
    gpm().ChangeState(StateGame::NEXTLEVEL);
    Seconds(2.6f);
    EXPECT_EQ(GamePlayManager::state, StateGame::NEXTLEVEL);
    EXPECT_TRUE(Shown(complete()));
}

TEST_F(Session, LeavingDuringTheWinSequenceOpensNoPanel) {
    LoadMap::idBoss = -1;
    gpm().ChangeState(StateGame::NEXTLEVEL);
    // Halfway through the 2 s wait, so the win sequence is still pending when the player leaves;
    // the 3 s afterwards run well past the moment it would have opened the panel.
    Seconds(1);
    gm().ChangeState(Scene::HOME);
    Seconds(3);
    // Reads the panel's own flag. Shown would also be false under an inactive parent and could
    // hide a panel that had been opened.
    EXPECT_FALSE(complete().node().activeSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(Session, LeavingGameplayDeactivatesThePlayfield) {
    gm().ChangeState(Scene::HOME);
    EXPECT_FALSE(field().node().activeSelf());
    gm().ChangeState(Scene::GAMEPLAY);
    EXPECT_TRUE(Shown(field()));
    EXPECT_FALSE(GamePlayManager::IsShowVideo);
}

}  // namespace
}  // namespace game
