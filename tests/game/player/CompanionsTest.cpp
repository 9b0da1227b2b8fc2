// What flies at the ship and beside it in the whole game: the homing missile of enemy kind 14, the space
// ship's aimed shot, and the pet drone with its shots.
#include <cmath>

#include "engine/flow/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/enemies/BulletEnemy12.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemySpace.h"
#include "game/player/Item.h"
#include "game/player/Pet.h"
#include "game/player/Rocket.h"
#include "tests/game/player/PlayerFixture.h"

namespace game::testing {
namespace {

// Launches missiles, enemy shots and pet shots in the running scene, steps game time and reads
// positions, velocities and pool contents back. Missiles come from the director's
// InstanceBullet12, which keeps them under trnBullet12 and takes ended ones again, so tests reach
// them by child index and tell a flying one by isMove. Enemies are cloned from the scene's
// templates, while the pet is part of the ship and has to be switched on first. Time limits are
// checked from both sides, with one look shortly before the limit and one shortly after.
class CompanionsTest : public PlayerFixture {
  protected:
    EnemyManager& director() { return *EnemyManager::Instance; }
    BulletEnemy12* Missile(int i) { return director().trnBullet12->child(i).GetComponent<BulletEnemy12>(); }
    Pet& pet() { return *ship().node().GetComponentInChildren<Pet>(true); }
};

TEST_F(CompanionsTest, AMissileTurnsTowardsTheShipAndFliesThere) {
    struct Case {
        const char* where;
        engine::Vec3 from;
        engine::Vec2 heading;  // roughly the way it flies once it has turned
    };
    // Launched pointing up, it turns about and flies at the ship.
    const Case cases[] = {
        {"straight above", {0, 3, 0}, {0, -1}},
        {"level on the right", {3.5f, -4, 0}, {-1, 0}},
        {"level on the left", {-3.5f, -4, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        director().InstanceBullet12(c.from);
        BulletEnemy12* m = nullptr;
        // The missile of the previous case was ended by Explode, so the one still moving is the
        // one just launched.
        for (int i = 0; i < director().trnBullet12->childCount(); ++i)
            if (Missile(i)->isMove) m = Missile(i);
        ASSERT_NE(m, nullptr);
        Seconds(0.8f);
        const engine::Vec2 v = m->rocketRigidbody->velocity().Normalized();
        const engine::Vec2 toShip = (shipPos() - m->node().position()).xy().Normalized();
        // The dot product of two unit vectors is the cosine of the angle between them: above 0.99
        // means within about 8 degrees of the ship, and above 0.7 below means within about 45
        // degrees of the rough heading.
        EXPECT_GT(v.x * toShip.x + v.y * toShip.y, 0.99f) << "its up axis points at the ship";
        EXPECT_GT(v.x * c.heading.x + v.y * c.heading.y, 0.7f);
        // Steering changes the direction and leaves the speed alone.
        EXPECT_NEAR(m->rocketRigidbody->velocity().Length(), m->MissileSpeed, 1e-3f);
        m->Explode();
    }
}

TEST_F(CompanionsTest, AFlyingMissileIsNeverReusedAndAReusedOneTurnsAtTheFullRate) {
    director().InstanceBullet12({0, 3, 0});
    director().InstanceBullet12({1, 3, 0});
    ASSERT_EQ(director().trnBullet12->childCount(), 2) << "the first still flies";
    BulletEnemy12* first = Missile(0);
    // No frame has run since the launch, so this is the starting turn rate, before it grows in
    // flight.
    EXPECT_FLOAT_EQ(first->turn, 2.5f);
    Seconds(1.5f);
    EXPECT_GE(first->turn, BulletEnemy12::kFullTurn);
    first->Explode();
    director().InstanceBullet12({-1, 3, 0});
    EXPECT_EQ(director().trnBullet12->childCount(), 2) << "an ended missile is taken again";
    EXPECT_TRUE(first->isMove);
    // Also read before any frame runs: a reused missile keeps the rate it had reached and does not
    // start from 2.5 again.
    EXPECT_GE(first->turn, BulletEnemy12::kFullTurn);
    EXPECT_EQ(first->node().position(), engine::Vec3(-1, 3, 0));
}

TEST_F(CompanionsTest, AMissileHurtsTheShipOnceOrEndsAfterThreeSeconds) {
    DropShield();
    // One that misses: the ship is out of reach.
    ship().node().SetPosition({3, -6, 0});
    director().InstanceBullet12({-3, 6, 0});
    BulletEnemy12& miss = *Missile(0);
    // 2.9 s and then 0.2 s more put the two looks on either side of the three-second life.
    Seconds(2.9f);
    EXPECT_TRUE(miss.node().activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(miss.node().activeSelf());
    EXPECT_FALSE(miss.isMove);
    EXPECT_FALSE(PlayerController::isDie);
    // One launched just above the ship.
    ship().node().SetPosition({0, -4, 0});
    // The ended missile is taken again for this launch, so `miss` is also the one that strikes the
    // ship.
    director().InstanceBullet12({0, -2.8f, 0});
    // 120 frames are 2 s, less than a missile's life, so its removal below comes from the contact
    // and not from running out of time.
    for (int f = 0; f < 120 && !PlayerController::isDie; ++f) Frames(1);
    EXPECT_TRUE(PlayerController::isDie);
    EXPECT_FALSE(miss.node().activeSelf()) << "removed on contact";
    EXPECT_EQ(session().health, 0);
}

// With no ship to steer at (it is gone), a missile flies straight on along its heading and still ends after
// three seconds.
TEST_F(CompanionsTest, AMissileWithNoShipToSteerAtFliesStraightAndEnds) {
    // The instance is shared by the whole game, so it is kept here and put back at the end of the
    // test.
    PlayerController* shipGone = PlayerController::Instance;
    PlayerController::Instance.Set(nullptr);
    director().InstanceBullet12({1, 2, 0});
    BulletEnemy12& m = *Missile(0);
    Seconds(1);
    EXPECT_FLOAT_EQ(m.node().rotation(), 0) << "launched pointing up, it keeps that way";
    EXPECT_NEAR(m.node().position().x, 1, 1e-4f);
    // A full second at MissileSpeed would climb the whole of it; 0.8 leaves room for the start of
    // the flight.
    EXPECT_GT(m.node().position().y, 2 + 0.8f * m.MissileSpeed);
    Seconds(2.1f);
    EXPECT_FALSE(m.node().activeSelf());
    EXPECT_FALSE(m.isMove) << "reusable again";
    PlayerController::Instance.Set(shipGone);
}

TEST_F(CompanionsTest, TheBombAndTheClearingEventRemoveMissiles) {
    director().InstanceBullet12({0, 3, 0});
    director().InstanceBullet12({1, 2, 0});
    Frames(2);
    EXPECT_EQ(director().CountFlyingMissiles(), 2);
    session().SetRocket(1);
    ship().ClickRocket();
    // Covers the bomb's 0.3 s flight to the centre, where it goes off.
    Seconds(0.4f);
    EXPECT_EQ(director().CountFlyingMissiles(), 0);
    director().InstanceBullet12({0, 3, 0});
    EXPECT_EQ(director().CountFlyingMissiles(), 1);
    // The event acts at once: the count is read with no frame in between.
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    EXPECT_EQ(director().CountFlyingMissiles(), 0);
}

TEST_F(CompanionsTest, EnemyKind14FiresMissilesInsteadOfDrops) {
    engine::Node& tmpl = *scene().FindPath("Templates")->Find("Enemy12");
    engine::Node& bird = engine::Node::Instantiate(tmpl, scene().FindPath("World"));
    bird.SetActive(true);
    bird.SetPosition({0, 3, 0});
    Enemy& e = *bird.GetComponent<Enemy>();
    e.Health = 3;
    const int items = director().CountActiveItems();
    e.Attack();
    EXPECT_EQ(director().CountFlyingMissiles(), 1);
    EXPECT_EQ(director().CountActiveItems(), items);
}

TEST_F(CompanionsTest, TheSpaceShipAimsItsShotAtTheShip) {
    engine::Node& tmpl = *scene().FindPath("Templates")->Find("EnemySpace");
    engine::Node& n = engine::Node::Instantiate(tmpl, scene().FindPath("World"));
    n.SetActive(true);
    EnemySpace& s = *n.GetComponent<EnemySpace>();
    InfoEnemy info;
    info.Health = 5;
    info.Arrow = 1;
    s.InitEnemy(info);
    // Stops the space ship's own sequences and tweens, so that it stays at the point set below and
    // fires no shot besides the one asked for.
    s.StopAllSequences();
    engine::Tweens::Kill(n);
    n.SetPosition({2, 3, 0});
    std::vector<Item*> before;
    director().node().GetComponentsInChildren(before);
    s.Attack2();
    std::vector<Item*> shots;
    director().node().GetComponentsInChildren(shots);
    Item* shot = nullptr;
    // The shot is recognised by its type and its exact starting point, which holds because no
    // frame has run since Attack2.
    for (Item* i : shots)
        if (i->typeItem == TypeItem::BulletSpace && i->node().position() == engine::Vec3(2, 3, 0)) shot = i;
    ASSERT_NE(shot, nullptr);
    // Turned so that its tip points at the ship, flying towards 20 units along the ship's direction.
    const engine::Vec3 d = engine::Vec3{2, 3, 0} - shipPos();
    // The remainder folds the difference into -180 to 180 degrees, so angles a whole turn apart
    // count as equal.
    EXPECT_NEAR(
        std::remainder(shot->node().rotation() - (std::atan2(d.y, d.x) * engine::kRad2Deg - 90), 360.0f), 0,
        1e-3f);
    Seconds(1);
    const engine::Vec3 moved = shot->node().position() - engine::Vec3{2, 3, 0};
    // The goal lies on the line from the world's origin through the ship, not on the line from the
    // shot. A ship at (0, -4) gives the goal (0, -20).
    const engine::Vec3 aim = shipPos().Normalized() * EnemySpace::kShotReach - engine::Vec3{2, 3, 0};
    EXPECT_GT(moved.x * aim.x + moved.y * aim.y, 0);
    // The bomb clears it like any harmful shot.
    session().SetRocket(1);
    ship().ClickRocket();
    Seconds(0.4f);
    EXPECT_FALSE(shot->node().activeSelf());
}

TEST(PetShotTest, AShotFlysToTheTopInATenthOfASecondPerUnit) {
    struct Case {
        float y, seconds;
    };
    // The top is y = 8, at 10 units a second: from -4 it is 12 units, so 1.2 s, and from 8 itself
    // no time at all.
    for (const Case c : {Case{-4, 1.2f}, Case{0, 0.8f}, Case{8, 0}, Case{-6.4f, 1.44f}})
        EXPECT_NEAR(BulletPet::FlightTime(c.y), c.seconds, 1e-5f) << c.y;
}

TEST_F(CompanionsTest, APetShotFromMinusFourTakesOnePointTwoSecondsToTheTop) {
    Pet& p = pet();
    p.node().SetActive(true);
    p.node().SetPosition({0, -4, 0});
    // Ends the pet's own firing, leaving the shot made below as the one under test.
    p.StopAllSequences();
    ASSERT_NE(p.bulletPet, nullptr);
    BulletPet& shot =
        *engine::Node::Instantiate(p.bulletPet->node(), p.trnBulletPet.get()).GetComponent<BulletPet>();
    shot.node().SetPosition({-3.4f, 0, 0});  // away from everything
    shot.Init({-3.4f, -4, 0});
    Seconds(0.6f);
    // 0.6 s at 10 units a second is 6 units up from the -4 passed to Init, so y = 2.
    EXPECT_NEAR(shot.node().position().y, 2, 0.1f);
    Seconds(0.59f);
    EXPECT_TRUE(shot.node().activeSelf());
    Seconds(0.05f);
    EXPECT_FALSE(shot.node().activeSelf());
}

TEST_F(CompanionsTest, ThePetFiresEveryTwelfthOfASecondAndRestartsWithTheWaitFirst) {
    Pet& p = pet();
    p.node().SetActive(true);
    // 0.12 s apart (rounded up to whole frames): four or five shots in 0.6 s, none back yet for reuse.
    Seconds(0.6f);
    EXPECT_GE(p.lsBulletPet.size(), 4u);
    EXPECT_LE(p.lsBulletPet.size(), 5u);
    p.node().SetActive(false);
    Seconds(0.5f);
    // Taken after the pet has been off for a while; shots already in the air fly on without it, so
    // the restart is measured against this count.
    const int flying = p.CountFlying();
    p.node().SetActive(true);
    Seconds(0.1f);
    EXPECT_EQ(p.CountFlying(), flying) << "the first shot waits 0.12 s";
    Seconds(0.06f);
    EXPECT_EQ(p.CountFlying(), flying + 1);
}

TEST_F(CompanionsTest, APetShotHurtsTheFirstEnemyItTouchesByAFifth) {
    // Keeps the ship's own shots off the target, so the recorded hits are the pet's.
    HoldFire();
    HitProbe& target = Target({ship().node().position().x - 0.8f, 0, 0});
    Pet& p = pet();
    p.node().SetActive(true);
    Seconds(0.8f);
    ASSERT_FALSE(target.hits.empty());
    for (float h : target.hits) EXPECT_FLOAT_EQ(h, BulletPet::kDamage);
}

}  // namespace
}  // namespace game::testing
