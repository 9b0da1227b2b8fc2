// The damage every kind of player fire delivers, with the power multiplier read from the stored power level
// at the moment of use, the weapon level and the maximum-fire state.
#include <string>

#include "engine/core/Node.h"
#include "game/core/EventDispatcher.h"
#include "game/player/Bullet.h"
#include "game/player/Bullet4.h"
#include "game/player/Bullet5.h"
#include "game/player/BulletLaser.h"
#include "game/player/Damage.h"
#include "tests/game/player/PlayerFixture.h"

namespace game {
namespace {

using testing::HitProbe;
using testing::PlayerFixture;

// Fires each weapon at a probe that records the damage of every hit, and compares the records with
// values worked out from a power table set by the test. SetUp holds the ship's own fire, so the
// hits come from what a test launches or arms. Bullets are cloned from the manager's templates and
// started with Init, while the laser and the particle gun belong to the ship and are switched by
// Arm. Each test sets the table and the target first, then fires, steps time and reads the hits.
class Damage : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        HoldFire();
    }
    // Clones the template's node under the given holder. The holder matters, since a spent shot
    // goes back to the front of it.
    template <class T>
    T& Projectile(const T& tmpl, engine::Node& holder) {
        return *engine::Node::Instantiate(tmpl.node(), &holder).template GetComponent<T>();
    }
    Bullet& NewBullet() { return Projectile(*manager().prbBullet[0], manager().node()); }
    Bullet4& NewBullet4() { return Projectile(*manager().prefabBullet4, *manager().trnBullet4Manager); }
    // SetBullet2 comes last because it puts the kind, level and maximum-fire state set above it
    // into effect.
    void Arm(TypeBullet kind, int level, bool maxFire) {
        session().typeBullet = kind;
        session().bullet = level;
        ship().isMaxBullet = maxFire;
        ship().SetBullet2();
    }
    BulletLaser& laser() { return *ship().laser->GetComponent<BulletLaser>(); }
};

TEST_F(Damage, ProjectilesDeliverTheirArgumentTimesTheirFactorAndThePower) {
    UsePowerTable({1.5f}, 0);
    HitProbe& target = Target({0, 0, 0});
    Bullet& b = NewBullet();
    b.Init(2, 8, {0, 0, 0}, 0, 1);
    EXPECT_FLOAT_EQ(b.speed, 12);
    // Gives the first shot time to land before the second is fired, which fixes the order of the
    // two hits.
    Seconds(0.5f);
    Bullet4& b4 = NewBullet4();
    b4.Init(2, 30, {0, 0, 0}, 0, 1);
    EXPECT_FLOAT_EQ(b4.speed, 15);
    Seconds(0.5f);
    ASSERT_EQ(target.hits.size(), 2u);
    EXPECT_FLOAT_EQ(target.hits[0], 1.5f);   // 2 x 0.5 x 1.5
    EXPECT_FLOAT_EQ(target.hits[1], 2.25f);  // 2 x 1.5 x 0.75
    // Each went back to the front of its holder, hidden.
    EXPECT_FALSE(b.node().activeSelf());
    EXPECT_EQ(b.node().SiblingIndex(), 0);
    EXPECT_FALSE(b4.node().activeSelf());
    EXPECT_EQ(b4.node().SiblingIndex(), 0);
}

TEST_F(Damage, ThePowerLevelIsReadAtEveryUse) {
    UsePowerTable({1.5f, 3.0f}, 0);
    HitProbe& target = Target({0, 0, 0});
    NewBullet().Init(2, 8, {0, 0, 0}, 0, 1);
    Seconds(0.5f);
    // Level 1 selects the entry 3.0, so the same shot now gives 2 x 0.5 x 3.0 = 3.
    engine::Prefs::SetInt("power", 1);  // an upgrade bought between two shots
    NewBullet().Init(2, 8, {0, 0, 0}, 0, 1);
    Seconds(0.5f);
    ASSERT_EQ(target.hits.size(), 2u);
    EXPECT_FLOAT_EQ(target.hits[0], 1.5f);
    EXPECT_FLOAT_EQ(target.hits[1], 3.0f);
    // A level beyond the table reads its last entry; a missing level reads as 0.
    engine::Prefs::SetInt("power", 7);
    EXPECT_FLOAT_EQ(damage::ValuePower(), 3.0f);
    // Switches to a fresh store without the key, while the power table stays in place.
    engine::Prefs::OpenInMemory();
    EXPECT_FLOAT_EQ(damage::ValuePower(), 1.5f);
}

TEST_F(Damage, ATurnedShotDriftsByTheTangentOfItsAngle) {
    Bullet& b = NewBullet();
    b.Init(1, 8, {0, 0, 0}, 15, 1);
    // Read after Init, which places the shot; the drift is measured from there.
    const engine::Vec3 from = b.node().position();
    Seconds(0.25f);
    const engine::Vec3 d = b.node().position() - from;
    EXPECT_GT(d.y, 0);
    // A positive angle leans to the left, hence the minus sign: at 15 degrees the shot drifts
    // about 0.27 units for each unit it climbs.
    EXPECT_NEAR(-d.x / d.y, std::tan(15 * engine::kDeg2Rad), 1e-4f);
}

TEST_F(Damage, ShotsLeaveAboveTheScreenAndOnTheClearingEvent) {
    Bullet& b = NewBullet();
    b.Init(1, 8, {0, 0, 0}, 0, 1);
    Seconds(1.1f);  // 12 units a second from y = -3.5: past 8 within a second
    EXPECT_FALSE(b.node().activeSelf());
    Bullet4& b4 = NewBullet4();
    b4.Init(1, 2, {0, 0, 0}, 0, 1);
    // The shot has barely moved by now, so it is the event that hides it and not the upper edge.
    Frames(2);
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    EXPECT_FALSE(b4.node().activeSelf());
    EXPECT_EQ(b4.node().SiblingIndex(), 0);
}

TEST_F(Damage, TheLaserBurnsEveryFrameByLevelAndMaximumFire) {
    UsePowerTable({1.5f}, 0);
    // Outside maximum fire the level sets the factor and the width: level 4 burns 0.75 x 1.1 x 1.5
    // = 1.2375 a frame. In maximum fire both levels share the factor 6 and the width 2.
    struct Case {
        int level;
        bool max;
        float perFrame, width;
    } cases[] = {
        {3, false, 0.75f * 1.0f * 1.5f, 0.8f},
        {4, false, 0.75f * 1.1f * 1.5f, 0.9f},
        {3, true, 0.75f * 6 * 1.5f, 2},
        {4, true, 0.75f * 6 * 1.5f, 2},
    };
    HitProbe& target = Target({0, 1, 0});
    for (const Case& c : cases) {
        Arm(TypeBullet::BulletLaser, c.level, c.max);
        ASSERT_TRUE(ship().laser->activeInHierarchy());
        // One frame lets the newly armed beam settle; its hits are dropped, and the next three
        // frames must give exactly three.
        Frames(1);
        target.hits.clear();
        Frames(3);
        const std::string what = "level " + std::to_string(c.level) + (c.max ? " in maximum fire" : "");
        ASSERT_EQ(target.hits.size(), 3u) << what;
        for (float h : target.hits) EXPECT_NEAR(h, c.perFrame, 1e-5f) << what;
        EXPECT_NEAR(laser().trnBullet->localScale().x, c.width, 1e-5f) << what;
    }
    // The beam ends 0.3 short of the target, with the impact on it.
    const float from = laser().node().position().y;
    // A scale of 1 is the full beam of 12 units. From y = -3.5 to a target at 1 it would be 4.2 /
    // 12 = 0.35.
    EXPECT_NEAR(laser().trnRender->localScale().y, (1 - 0.3f - from) / 12, 1e-5f);
    ASSERT_TRUE(laser().goEff->activeSelf());
    EXPECT_NEAR(laser().goEff->position().y, 1, 1e-5f);
    EXPECT_NEAR(laser().goEff->position().x, 0, 1e-5f);
}

TEST_F(Damage, TheLaserStopsAtAnyColliderOfItsMaskButHurtsOnlyEnemies) {
    HitProbe& target = Target({0, 1, 0});
    // The tag goes on the child whose collider the beam meets: it still blocks the beam but no
    // longer counts as an enemy.
    target.node().child(0).SetTag("Barrier");
    Arm(TypeBullet::BulletLaser, 3, false);
    Frames(2);
    EXPECT_TRUE(target.hits.empty());
    EXPECT_LT(laser().trnRender->localScale().y, 1);
    EXPECT_TRUE(laser().goEff->activeSelf());
    // Nothing on the line: the full beam and no impact.
    target.node().SetActive(false);
    Frames(1);
    EXPECT_FLOAT_EQ(laser().trnRender->localScale().y, 1);
    EXPECT_FALSE(laser().goEff->activeSelf());
}

TEST_F(Damage, AFrozenGameDoesNotBurn) {
    HitProbe& target = Target({0, 1, 0});
    Arm(TypeBullet::BulletLaser, 3, false);
    Frames(2);
    // Shows that the beam does reach the target, without which the empty list after the freeze
    // would prove nothing.
    ASSERT_FALSE(target.hits.empty());
    target.hits.clear();
    engine::Time::SetTimeScale(0);
    // Frames still run at time scale 0, so a burn counted by frames alone would show up here.
    Frames(5);
    EXPECT_TRUE(target.hits.empty());
}

TEST_F(Damage, TheParticleGunHitsByLevelAndThickensFromTheFirstHit) {
    UsePowerTable({1.5f}, 0);
    struct Case {
        int level;
        bool max;
        float perHit, rate;
    } cases[] = {
        {3, false, 5.3f * 1.5f * 0.75f, 16},
        {4, false, 5.4f * 1.5f * 0.75f, 18},
        {3, true, 6 * 1.5f * 0.75f, 30},
        {4, true, 6 * 1.5f * 0.75f, 30},
    };
    Bullet5& gun = *ship().bullet5;
    HitProbe& target = Target({0, 0, 0}, {{0, 0}}, {1.2f, 1.0f});
    for (const Case& c : cases) {
        const std::string what = "level " + std::to_string(c.level) + (c.max ? " in maximum fire" : "");
        // The gun keeps its emission rate from one case to the next, so it is set back to 12 to
        // make the rise after a hit visible each time.
        gun.effBullet->SetEmissionRate(12);
        target.hits.clear();
        Arm(TypeBullet::Bullet5, c.level, c.max);
        ASSERT_TRUE(gun.node().activeInHierarchy()) << what;
        EXPECT_FALSE(ship().laser->activeSelf()) << what;
        // Leaves the particles time to fly to the target and hit it before the rate is read.
        Seconds(1.5f);
        ASSERT_FALSE(target.hits.empty()) << what;
        for (float h : target.hits) EXPECT_NEAR(h, c.perHit, 1e-5f) << what;
        EXPECT_FLOAT_EQ(gun.effBullet->emissionRate, c.rate) << what;
    }
}

}  // namespace
}  // namespace game
