// The ship's life: the shield after every activation, the first unshielded hit and the death sequence,
// ramming, the entry glide, re-arming per weapon kind and the maximum-fire window.
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Bullet.h"
#include "game/player/Bullet5.h"
#include "tests/game/player/PlayerFixture.h"

namespace game {
namespace {

using testing::HitProbe;
using testing::PlayerFixture;

// Weapon changes are posted as events and not set on the ship directly, so that the session's
// typeBullet and the ship's arming both change through their own handlers.
class Ship : public PlayerFixture {
  protected:
    void PostWeapon(TypeBullet t) { EventDispatcher::Instance().PostEvent(EventID::Bullet, t); }
};

TEST_F(Ship, TheShieldHoldsForFiveSecondsAfterTheLoadingScreen) {
    // Entered with the loading screen just gone: about 4.3 s of the shield's first second and its wait are
    // over.
    ASSERT_TRUE(ship().goSafe->activeSelf());
    // The shield shows on the collider too: it is a trigger while the shield is up and solid again
    // once it is down.
    EXPECT_TRUE(ship().collider->isTrigger);
    ship().OnHit();
    EXPECT_FALSE(PlayerController::isDie);
    EXPECT_EQ(session().health, 1);
    // The two waits bracket the end of the shield: still up 3.9 s after the fixture's entry, down
    // at 4.2 s.
    Seconds(3.9f);
    EXPECT_TRUE(ship().goSafe->activeSelf());
    Seconds(0.3f);
    EXPECT_FALSE(ship().goSafe->activeSelf());
    EXPECT_FALSE(ship().collider->isTrigger);
}

TEST_F(Ship, TheFirstUnshieldedHitKillsOnceAndEndsTheSessionASecondLater) {
    DropShield();
    // Starting from 2 lets one loss (2 to 1) be told from two, which the second hit below would
    // otherwise cause.
    session().health = 2;
    ship().node().SetPosition({1.25f, -3, 0});
    ship().OnHit();
    EXPECT_TRUE(PlayerController::isDie);
    EXPECT_EQ(session().health, 1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(ship().spriteRender->enabled);
    EXPECT_FALSE(ship().collider->IsEnabled());
    EXPECT_TRUE(ship().effDie->node().activeSelf());
    for (auto* e : ship().eff) EXPECT_FALSE(e->IsPlaying());
    ship().OnHit();  // during the explosion
    EXPECT_EQ(session().health, 1);
    // The session ends between 0.9 s and 1.1 s after the hit. Until then the state stays PLAY, so
    // the state alone does not keep a second hit out during the explosion.
    Seconds(0.9f);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    Seconds(0.2f);
    EXPECT_EQ(GamePlayManager::state, StateGame::GAMEOVER);
    EXPECT_FALSE(ship().node().activeSelf());
    // The dead ship is parked at y = -8, below the screen's lower edge at -6.4, and keeps its x.
    // The next entry glide starts from there.
    EXPECT_FLOAT_EQ(shipPos().x, 1.25f);
    EXPECT_FLOAT_EQ(shipPos().y, -8);

    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);  // under the game-over panel

    // A continue places the ship again, shielded, and plays (the panel going away restores normal speed).
    ship().OnInit();
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(GamePlayManager::state, StateGame::PLAY);
    EXPECT_TRUE(ship().node().activeSelf());
    EXPECT_FALSE(PlayerController::isDie);
    EXPECT_TRUE(ship().goSafe->activeSelf());
    EXPECT_TRUE(ship().spriteRender->enabled);
    EXPECT_TRUE(ship().collider->IsEnabled());
    EXPECT_FALSE(ship().effDie->node().activeSelf());
    EXPECT_FLOAT_EQ(shipPos().y, -8);
    // The glide from -8 up to -4 is over within 2.1 s.
    Seconds(2.1f);
    EXPECT_NEAR(shipPos().y, -4, 1e-4f);
}

// The shield has to be down first, or it would absorb the hits and the state would prove nothing.
// isDie is static and not cleared between the states, so each pass relies on the one before having
// left the ship alive.
TEST_F(Ship, HitsOutsidePlayAreIgnored) {
    DropShield();
    for (StateGame s : {StateGame::LOADING, StateGame::PAUSE, StateGame::NEXTLEVEL, StateGame::GAMEOVER}) {
        GamePlayManager::state = s;
        ship().OnHit();
        EXPECT_FALSE(PlayerController::isDie) << Name(s);
    }
}

// OnInit raises the shield for a ship that comes back from death, as the continue above shows, but
// not for one that is still alive.
TEST_F(Ship, ARestartOfALiveShipStartsNoNewShield) {
    DropShield();
    ship().OnInit();
    EXPECT_FALSE(ship().goSafe->activeSelf());
    EXPECT_FALSE(PlayerController::isDie);
}

TEST_F(Ship, RammingAnEnemyHurtsItByFiftyAndKillsTheShip) {
    DropShield();
    // Without this the ship's own shots would add entries to the probe's hits, and the count of
    // one below would not be the ram alone.
    HoldFire();
    HitProbe& enemy = Target({0, 2, 0});
    // The target starts 6 units above the ship, and two frames pass without contact, so the death
    // below can only come from the move.
    Frames(2);
    ASSERT_FALSE(PlayerController::isDie);
    enemy.node().SetPosition(shipPos() + engine::Vec3{0.2f, 0.3f, 0});
    Frames(2);
    // The overlap lasts two frames but counts as one hit. The assertion also guards the access to
    // hits[0].
    ASSERT_EQ(enemy.hits.size(), 1u);
    EXPECT_FLOAT_EQ(enemy.hits[0], 50);
    EXPECT_TRUE(PlayerController::isDie);
}

// DropShield is left out on purpose: about 4 s of shield remain after the fixture's entry, far
// more than three frames.
TEST_F(Ship, TheShieldLetsAnEnemyThrough) {
    HitProbe& enemy = Target(shipPos());
    Frames(3);
    EXPECT_TRUE(enemy.hits.empty());
    EXPECT_FALSE(PlayerController::isDie);
}

// The real thing: an enemy of the first kind from the level's templates, its body collider tagged on a child
// and its body on the enemy's own node.
TEST_F(Ship, ShotsLaserBombAndRamAllReachARealEnemy) {
    DropShield();
    HoldFire();
    LoadMap* loader = scene().FindComponent<LoadMap>();
    ASSERT_NE(loader, nullptr);
    ASSERT_FALSE(loader->arrEnemy.empty());
    engine::Node& made = LoadMap::GetInstance(loader->node(), *loader->arrEnemy[0]);
    made.SetPosition({0, 1, 0});
    Enemy& enemy = *made.GetComponent<Enemy>();
    // 200 is enough to outlive everything below: at most 1 for the shot, 7 for the bomb, 3.75 for
    // the laser and 50 for the ram, 61.75 in all.
    enemy.Health = enemy.MaxHealth = 200;
    // The director would have it drop eggs on the ship meanwhile.
    EnemyManager::Instance->CancelInvoke();
    EnemyManager::Instance->StopAllSequences();
    Frames(1);

    Bullet& b =
        *engine::Node::Instantiate(manager().prbBullet[0]->node(), &manager().node()).GetComponent<Bullet>();
    // A Bullet keeps half of its damage argument, so the 2 costs the enemy 1 health: 200 becomes
    // 199.
    b.Init(2, 8, {0, 0, 0}, 0, 1);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(enemy.Health, 199);

    session().rocket = 1;
    ship().ClickRocket();
    Seconds(0.4f);
    // The bomb takes 7: 199 becomes 192.
    EXPECT_FLOAT_EQ(enemy.Health, 192);

    session().typeBullet = TypeBullet::BulletLaser;
    session().bullet = 3;
    ship().SetBullet2();
    Frames(5);
    EXPECT_LT(enemy.Health, 192);
    // The laser may take up to 0.75 a frame, so five frames leave at least 192 - 3.75 = 188.25;
    // the 1e-3 allows for float rounding.
    EXPECT_GT(enemy.Health, 192 - 5 * 0.75f - 1e-3f);
    // Going back to Bullet1 puts the laser out but starts the fire timer, hence the second
    // HoldFire. Only then is the health read, so that nothing but the ram can change it.
    session().typeBullet = TypeBullet::Bullet1;
    ship().SetBullet2();
    HoldFire();

    const float before = enemy.Health;
    made.SetPosition(shipPos() + engine::Vec3{0, 0.3f, 0});
    Frames(2);
    EXPECT_TRUE(PlayerController::isDie);
    EXPECT_FLOAT_EQ(enemy.Health, before - 50);
}

TEST_F(Ship, ReArmingFollowsTheHeldKind) {
    struct Case {
        TypeBullet kind;
        bool timer, laser, gun;
    } cases[] = {
        {TypeBullet::Bullet1, true, false, false},     {TypeBullet::Bullet2, true, false, false},
        {TypeBullet::Bullet3, true, false, false},     {TypeBullet::Bullet4, true, false, false},
        {TypeBullet::BulletLaser, false, true, false}, {TypeBullet::Bullet5, false, false, true},
    };
    // The cases run on one ship without a reset, so each event must also switch off what the
    // previous kind had on: the laser stops the timer, and Bullet5 puts the laser out.
    for (const Case& c : cases) {
        PostWeapon(c.kind);
        EXPECT_EQ(session().typeBullet, c.kind);
        EXPECT_EQ(ship().IsInvoking("FireBullet"), c.timer) << Name(c.kind);
        EXPECT_EQ(ship().laser->activeSelf(), c.laser) << Name(c.kind);
        EXPECT_EQ(ship().bullet5->node().activeSelf(), c.gun) << Name(c.kind);
    }
    // Indexed by the integer value of TypeBullet, so reordering the enum means reordering this
    // list.
    const float intervals[] = {0.12f, 0.144f, 0.096f, 0.48f, 0.48f, 0.48f, 0.24f, 0.48f, 0.48f};
    for (int k = 0; k <= 8; ++k)
        EXPECT_FLOAT_EQ(PlayerController::FireInterval(static_cast<TypeBullet>(k)), intervals[k]) << k;
}

TEST_F(Ship, VolleysComeAtTheKindsInterval) {
    DropShield();
    struct Case {
        TypeBullet kind;
        int volleys;  // in 1.2 s, the first at once
    } cases[] = {{TypeBullet::Bullet1, 10}, {TypeBullet::Bullet3, 13}, {TypeBullet::Bullet4, 5}};
    // Bullet1 fires every 0.12 s, at 0, 0.12 and so on to 1.08, which makes 10; Bullet3 every
    // 0.096 s, the last at 1.152, which makes 13.
    for (const Case& c : cases) {
        HoldFire();
        session().bullet = 1;
        PostWeapon(c.kind);
        int volleys = 0, before = manager().CountActive();
        for (int f = 0; f < 72; ++f) {
            Frames(1);
            const int now = manager().CountActive();
            // A volley is seen as a rise in the active count. One that starts in the frame in
            // which as many projectiles vanish goes unseen, which the tolerance of one allows for.
            if (now > before) ++volleys;
            before = now;
        }
        EXPECT_NEAR(volleys, c.volleys, 1) << Name(c.kind);
    }
}

TEST_F(Ship, MaximumFireLastsFiveSecondsFromTheLastWeaponEvent) {
    PostWeapon(TypeBullet::Power);
    EXPECT_TRUE(ship().isMaxBullet);
    Seconds(3);
    PostWeapon(TypeBullet::Power);
    // Now 7.5 s after the first event and 4.5 s after the second: still on, so the second event
    // restarted the five seconds. The next wait reaches 5.1 s after it.
    Seconds(4.5f);
    EXPECT_TRUE(ship().isMaxBullet);
    Seconds(0.6f);
    EXPECT_FALSE(ship().isMaxBullet);
}

// A kind picked up in maximum fire is held without being armed; the window's end used to arm nothing, leaving
// the ship without a working weapon for the rest of the level.
TEST_F(Ship, AKindPickedUpInMaximumFireIsArmedWhenTheWindowEnds) {
    struct Case {
        TypeBullet kind;
        bool laser, gun, volleys;
    } cases[] = {
        {TypeBullet::BulletLaser, true, false, false},
        {TypeBullet::Bullet5, false, true, false},
        {TypeBullet::Bullet3, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        // Each case starts from an armed Bullet1; otherwise the laser or gun of the previous case
        // would still be on when the window opens.
        session().typeBullet = TypeBullet::Bullet1;
        ship().SetBullet2();
        PostWeapon(TypeBullet::Power);
        PostWeapon(c.kind);
        EXPECT_EQ(session().typeBullet, c.kind);
        EXPECT_TRUE(ship().IsInvoking("FireBullet")) << "the old timer runs on during the window";
        EXPECT_FALSE(ship().laser->activeSelf());
        Seconds(5.1f);
        ASSERT_FALSE(ship().isMaxBullet);
        EXPECT_EQ(ship().laser->activeSelf(), c.laser);
        EXPECT_EQ(ship().bullet5->node().activeSelf(), c.gun);
        EXPECT_EQ(ship().IsInvoking("FireBullet"), c.volleys);
    }
}

}  // namespace
}  // namespace game
