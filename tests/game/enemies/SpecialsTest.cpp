// The special opponents: meteors crossing the screen, barriers that soak up fire, and the space ship whose
// pilot takes its slot while its wreck tumbles down.
#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "engine/render/SpriteView.h"
#include "game/enemies/EnemySpace.h"
#include "game/enemies/ThanhChan.h"
#include "game/enemies/ThienThach.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

// Runs meteors, barriers and the space ship through their whole lives: arrival, damage, breaking,
// drops and reuse. SpawnMeteor and SpawnShip repeat the game's spawn steps, after which tests hit
// the object directly and let frames run. A space ship has two lives: the first fatal hit releases
// a pilot, an ordinary Enemy that inherits slot and bonus, and turns the ship into a falling wreck
// with health of its own. Meteors live under their own root and ships and pilots under the
// formation root. Meteors read side and speed through the static LoadMap::infoMap, so it has to be
// set before they start.
class SpecialsTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // The base SetUp must have run first, since it creates the playfield and the sound manager
        // used here. Spawned meteors become children of this root.
        playfield_->trnThienThach = &scene().CreateRoot("Meteors");
        // As the game sets its layers: the falling wreck passes through its pilot and the floor.
        for (int other : {layers::kEnemy, layers::kItem, layers::kFloor})
            engine::Physics2D::SetLayersCollide(layers::kEnemy, other, false);
        sound_->clipBarrierHit = engine::AudioClip::Load("sounds/barrier_hit");
    }
    // A meteor of the kind crossing from `at` (world), started as the meteor spawner starts it.
    ThienThach& SpawnMeteor(TypeEnemy type, engine::Vec3 at, int health, int side = 1, float speed = 1) {
        wave_.idThienThach = side;
        wave_.Speed = speed;
        LoadMap::infoMap = &wave_;
        engine::Node& n = LoadMap::GetInstance(*playfield_->trnThienThach,
                                               *loader_->arrThienThach[static_cast<size_t>(type)]);
        n.SetPosition(at);
        ThienThach& m = *n.GetComponent<ThienThach>();
        // Clears a bonus that a reused meteor may still carry. Tests that want a drop set theirs
        // after this function returns.
        m.SetBonus(TypeBullet::None);
        InfoEnemy info;
        info.Type = type;
        info.Health = health;
        m.Init(info);
        return m;
    }
    EnemySpace& SpawnShip(int health, engine::Vec3 world) {
        // Makes a fresh copy instead of asking GetInstance, so a ship from earlier in the test is
        // not handed back.
        engine::Node& n = engine::Node::Instantiate(
            *loader_->arrEnemy[static_cast<size_t>(TypeEnemy::EnemySpace)], &loader_->node());
        n.SetActive(true);
        EnemySpace& ship = *n.GetComponent<EnemySpace>();
        InfoEnemy info;
        info.Type = TypeEnemy::EnemySpace;
        info.Health = health;
        info.Arrow = 1;
        ship.InitEnemy(info);
        // Held where the test wants it instead of gliding to its slot.
        ship.StopAllSequences();
        engine::Tweens::Kill(n);
        n.SetPosition(world);
        return ship;
    }
    std::vector<Enemy*> Pilots() const {
        std::vector<Enemy*> all, pilots;
        // Collects active nodes only, as the include-hidden flag is not passed, so a pilot that
        // has been hidden drops out of the list.
        loader_->node().GetComponentsInChildren(all);
        for (Enemy* e : all)
            if (e->node().name() == "Pilot") pilots.push_back(e);
        return pilots;
    }

    // LoadMap::infoMap points straight at this member, so it must live as long as meteors are
    // running; a local in SpawnMeteor would be gone by the next frame.
    InfoMap wave_;
};

// Spawners pick a template by using the TypeEnemy value as index, so one in the wrong cell would
// bring the wrong opponent. Using at() makes a table that is too short fail here instead of
// reading past its end.
TEST_F(SpecialsTest, TheMeteorAndSpecialEnemyTemplatesSitAtTheirIndices) {
    for (TypeEnemy t : {TypeEnemy::ThienThach1, TypeEnemy::ThienThach2, TypeEnemy::ThienThach3}) {
        const engine::Node* tmpl = loader_->arrThienThach.at(static_cast<size_t>(t));
        ASSERT_NE(tmpl, nullptr);
        const ThienThach* m = tmpl->GetComponent<ThienThach>();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->goBody, nullptr);
        EXPECT_EQ(m->goBody, &tmpl->child(0)) << "the spawner wakes the first child";
        EXPECT_TRUE(m->goBody->CompareTag("Enemy"));
        EXPECT_NE(m->effExplode, nullptr);
    }
    const engine::Node* barrier = loader_->arrEnemy.at(static_cast<size_t>(TypeEnemy::ThanhChan));
    ASSERT_NE(barrier, nullptr);
    const ThanhChan* b = barrier->GetComponent<ThanhChan>();
    ASSERT_NE(b, nullptr);
    // The two looks must differ, or a damaged barrier could not be told from a whole one.
    EXPECT_TRUE(b->sprites[0] && b->sprites[1] && b->sprites[0] != b->sprites[1]);
    EXPECT_TRUE(b->sprites[0]->valid() && b->sprites[1]->valid());
    const engine::Node* ship = loader_->arrEnemy.at(static_cast<size_t>(TypeEnemy::EnemySpace));
    ASSERT_NE(ship, nullptr);
    const EnemySpace* s = ship->GetComponent<EnemySpace>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->rigid2d, nullptr);
    // The physics body belongs to the first child and not to the ship's own node, so the wreck can
    // fall while the ship's node stays where it is.
    EXPECT_EQ(&s->rigid2d->node(), &ship->child(0));
    EXPECT_NE(s->goBullet, nullptr);
    ASSERT_NE(s->goPilot, nullptr);
    EXPECT_EQ(s->goPilot->GetComponent<Enemy>()->typeEnemy, TypeEnemy::Enemy1);
    EXPECT_NE(director_->bullet12, nullptr);
}

// Directions have length 1, so speed alone sets the pace. Side 2 is (-3, -6.4) divided by 7.07,
// about (-0.42, -0.91). Side 0 shares the direction of side 3.
TEST(MeteorSideTest, EachSideHasItsDirection) {
    struct Case {
        int side;
        engine::Vec3 dir;
    };
    const Case cases[] = {
        {1, {0, -1, 0}},
        {2, engine::Vec3{-3, -6.4f, 0}.Normalized()},
        {3, engine::Vec3{3, -6.4f, 0}.Normalized()},
        {0, engine::Vec3{3, -6.4f, 0}.Normalized()},
    };
    for (const Case& c : cases) {
        const engine::Vec3 d = ThienThach::Direction(c.side);
        EXPECT_NEAR(d.x, c.dir.x, 1e-5f) << c.side;
        EXPECT_NEAR(d.y, c.dir.y, 1e-5f) << c.side;
    }
}

TEST_F(SpecialsTest, AMeteorCrossesAtFiveTimesItsSpeedAlongItsSide) {
    struct Case {
        int side;
        float speed;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1.5f}, Case{3, 0.5f}}) {
        SCOPED_TRACE(c.side);
        ThienThach& m = SpawnMeteor(TypeEnemy::ThienThach1, {0, 5, 0}, 5, c.side, c.speed);
        Seconds(1);
        const engine::Vec3 moved = m.node().position() - engine::Vec3{0, 5, 0};
        // With side 2 and speed 1.5 the meteor covers 7.5 units in the second, about (-3.2, -6.8).
        // The tolerance grows with speed and stays at 3 percent of the distance.
        const engine::Vec3 want = ThienThach::Direction(c.side) * (5 * c.speed);
        EXPECT_NEAR(moved.x, want.x, 0.15f * c.speed);
        EXPECT_NEAR(moved.y, want.y, 0.15f * c.speed);
        m.node().SetActive(false);
    }
}

TEST_F(SpecialsTest, MeteorDamageScoreAndDrop) {
    struct Case {
        TypeEnemy type;
        int health;
        float hit;
        float left;  // HP after the hit
        int score;   // points when it breaks
    };
    const Case cases[] = {
        {TypeEnemy::ThienThach1, 50, 7, 0, 14},        // the bomb's damage breaks any meteor
        {TypeEnemy::ThienThach1, 50, 7.5f, 42.5f, 0},  // anything else counts as it is
        {TypeEnemy::ThienThach3, 4, 4, 0, 16},         // Type 13 scores 16
        {TypeEnemy::ThienThach2, 3, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Hides pickups and enemies but not meteors, which hang under a root of their own. An
        // unbroken meteor from an earlier row stays in play, so score and drops are measured as
        // differences.
        ClearField();
        const int score0 = session_->score;
        const int items0 = ActiveItems(TypeItem::BonusBullet);
        ThienThach& m = SpawnMeteor(c.type, {0, 3, 0}, c.health);
        m.SetBonus(TypeBullet::BulletLaser);
        m.OnHit(c.hit);
        // Damage of exactly 7 empties even 50 HP, while 7.5 is simply subtracted and leaves 42.5.
        // The special case is an exact value, not a threshold.
        EXPECT_FLOAT_EQ(m.HP, c.left);
        EXPECT_EQ(session_->score - score0, c.score);
        EXPECT_EQ(ActiveItems(TypeItem::BonusBullet) - items0, c.left == 0 ? 1 : 0);
        if (c.left == 0) {
            // Breaking swaps the body for the explosion while the meteor's node stays active. The
            // node goes about two seconds later, so the effect, which hangs on it, can play.
            EXPECT_FALSE(m.goBody->activeSelf());
            EXPECT_TRUE(m.effExplode->node().activeSelf());
            m.OnHit(100);  // a broken meteor takes no more hits
            EXPECT_EQ(session_->score - score0, c.score);
            Seconds(2.1f);
            EXPECT_FALSE(m.node().activeSelf());
        }
    }
}

TEST_F(SpecialsTest, AMeteorLeavingAtTheBottomGoesWithoutExplosionScoreOrDrop) {
    ThienThach& m = SpawnMeteor(TypeEnemy::ThienThach2, {1, -6.5f, 0}, 5);
    m.SetBonus(TypeBullet::Bullet2);
    const int score0 = session_->score;
    Seconds(0.2f);
    // From -6.5 at 5 units a second it needs 0.1 seconds to reach -7, so 0.2 seconds are enough.
    // The 0.11 allows for the step on which it stops.
    EXPECT_LE(m.node().position().y, -7.0f + 0.11f);
    EXPECT_FALSE(m.goBody->activeSelf());
    // This sets leaving apart from breaking: in both the body is hidden, but here the explosion
    // stays off.
    EXPECT_FALSE(m.effExplode->node().activeSelf());
    EXPECT_TRUE(m.node().activeSelf()) << "gone 2 s later";
    EXPECT_EQ(session_->score, score0);
    EXPECT_EQ(ActiveItems(TypeItem::BonusBullet), 0);
    Seconds(2.1f);
    EXPECT_FALSE(m.node().activeSelf());
}

TEST_F(SpecialsTest, AMeteorStandsStillOutsidePlayAndTheClearingEventHidesIt) {
    ThienThach& m = SpawnMeteor(TypeEnemy::ThienThach1, {0, 3, 0}, 5);
    // Only the session state changes and the clock keeps running, so the meteor itself has to
    // check the state before it moves.
    GamePlayManager::state = StateGame::PAUSE;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(m.node().position().y, 3);
    GamePlayManager::state = StateGame::PLAY;
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    EXPECT_FALSE(m.node().activeSelf());
    EXPECT_EQ(playfield_->trnThienThach->child(0).GetComponent<ThienThach>(), &m) << "hidden ones go first";
}

TEST_F(SpecialsTest, TheBarrierLooksDamagedFromHalfItsHealthAndDropsNothing) {
    struct Case {
        float hit;
        bool damaged;
    };
    // Health 10: the look changes at exactly 5 left and never changes back in one life.
    const Case steps[] = {{4, false}, {0.5f, false}, {0.5f, true}, {2, true}};
    Enemy& e = SpawnEnemy(TypeEnemy::ThanhChan, {0, 0, 0}, 10);
    ThanhChan& b = static_cast<ThanhChan&>(e);
    for (const Case& s : steps) {
        b.OnHit(s.hit);
        EXPECT_EQ(b.spriteRender->sprite, b.sprites[s.damaged ? 1 : 0]) << b.Health;
    }
    EXPECT_GE(EnemySoundsPlaying(sound_->clipBarrierHit), 1);
    const int score0 = session_->score;
    b.OnHit(100);
    EXPECT_TRUE(b.isDie);
    EXPECT_EQ(ActiveItems(), 0) << "no weapon bonus, no coin, no food";
    EXPECT_EQ(session_->score, score0);
    Seconds(0.35f);
    EXPECT_FALSE(b.node().activeSelf());
    // Taken again, it is whole.
    Enemy& again = SpawnEnemy(TypeEnemy::ThanhChan, {0, 0, 0}, 10);
    // The barrier must be the same object, or the sprite check would prove nothing about reuse.
    // SpawnEnemy sets health but never calls Init, so the whole look has to come back when the
    // barrier is taken from the pool.
    EXPECT_EQ(&again, &e);
    EXPECT_EQ(b.spriteRender->sprite, b.sprites[0]);
}

TEST_F(SpecialsTest, ABarrierKeepsItsHealthWhileTheLoadingScreenShowsOrOutsideTheField) {
    Enemy& e = SpawnEnemy(TypeEnemy::ThanhChan, {0, 0, 0}, 10);
    // The two guards are tried one at a time: first the loading screen with the barrier inside the
    // field, then a position outside with the screen hidden.
    loading_->node().SetActive(true);
    e.OnHit(3);
    EXPECT_FLOAT_EQ(e.Health, 10);
    loading_->node().SetActive(false);
    e.node().SetPosition({3.7f, 0, 0});
    e.OnHit(3);
    EXPECT_FLOAT_EQ(e.Health, 10);
}

// For health 8 the ship falls to a hit of 8 and the wreck has 16: a hit of 15.5 leaves 0.5, and
// the last 0.5 breaks it. The fatal hit does not carry over into the wreck's health.
TEST_F(SpecialsTest, TheWreckHasTwiceTheShipsHealth) {
    for (int health : {8, 3, 1}) {
        EnemySpace& s = SpawnShip(health, {0, 0, 0});
        EXPECT_FLOAT_EQ(s.Health2, 2.0f * health);
        EXPECT_FLOAT_EQ(s.FullHealth, static_cast<float>(health));
        s.OnHit(static_cast<float>(health));
        EXPECT_TRUE(s.isDie);
        // The wreck takes the rest: twice the health breaks it, one less does not.
        s.OnHit(2.0f * health - 0.5f);
        // isInit stays true while the wreck is in play and turns false when it breaks, whereas
        // isDie is already true from the moment the pilot jumps.
        EXPECT_TRUE(s.isInit);
        s.OnHit(0.5f);
        EXPECT_FALSE(s.isInit);
        Seconds(2.1f);
        EXPECT_FALSE(s.node().activeSelf());
    }
}

TEST_F(SpecialsTest, AGoneSpaceShipIsReusedByTheNextSpawnWhileAFallingWreckIsNot) {
    auto ships = [&] {
        std::vector<EnemySpace*> all;
        // Passing true counts hidden ships as well, so the size tells how many were ever created
        // and a reused ship does not raise it.
        loader_->node().GetComponentsInChildren(all, true);
        return all;
    };
    auto spawn = [&] {
        InfoEnemy info;
        info.Type = TypeEnemy::EnemySpace;
        info.Health = 4;
        info.Arrow = 1;
        // Goes through the loader's own sequence because reuse is decided there; SpawnShip would
        // create a new ship each time.
        loader_->StartSequence(loader_->LoadEnemySpace(info, 1, {}));
        Seconds(2.5f);  // slid in from the side to its slot, inside the play field
    };
    loading_->node().SetActive(false);
    spawn();
    ASSERT_EQ(ships().size(), 1u);
    EnemySpace& first = *ships()[0];
    first.OnHit(4);  // the pilot jumps, the wreck falls
    spawn();
    // The wreck already has isDie set but its node is still active. Reuse must therefore wait
    // until the node is hidden, or a falling wreck would be pulled back to the top.
    ASSERT_EQ(ships().size(), 2u) << "the falling wreck is still in play";
    first.OnHit(8);  // the wreck breaks and goes
    Seconds(2.1f);
    ASSERT_FALSE(first.node().activeSelf());
    spawn();
    ASSERT_EQ(ships().size(), 2u) << "the gone ship came back";
    EXPECT_TRUE(first.node().activeSelf());
    EXPECT_FALSE(first.isDie);
    // The old life left the ship dead, its health spent and its body falling. Health, isDie, the
    // body's visibility and its simulation must all be reset, or the returning ship would arrive
    // broken.
    EXPECT_FLOAT_EQ(first.Health, 4);
    ASSERT_NE(first.rigid2d, nullptr);
    EXPECT_TRUE(first.rigid2d->node().activeSelf()) << "the body is whole again";
    EXPECT_FALSE(first.rigid2d->IsSimulated());
}

TEST_F(SpecialsTest, TheDirectorsAttackTickDoesNothingToASpaceShip) {
    EnemySpace& s = SpawnShip(8, {0, 1, 0});
    Seconds(0.1f);
    const int items = ActiveItems();
    // The ship's own Attack and the director's tick are both tried, since either could launch
    // something: neither a pickup nor a missile may appear.
    for (int i = 0; i < 20; ++i) s.Attack();
    director_->InitAttack();
    Frames(1);
    EXPECT_EQ(ActiveItems(), items);
    EXPECT_EQ(director_->CountFlyingMissiles(), 0);
}

TEST_F(SpecialsTest, ThePilotTakesTheSlotAndCarriesTheBonus) {
    EnemySpace& s = SpawnShip(4, {1, 2, 0});
    // The slot is in the formation root's space, while SpawnShip takes a world position. The two
    // are kept different so that the checks below can tell where the pilot starts from where it is
    // going.
    s.posInit = {1.5f, -1, 0};
    s.SetBonus(TypeBullet::Bullet3);
    const int score0 = session_->score;
    s.OnHit(4);
    const auto pilots = Pilots();
    ASSERT_EQ(pilots.size(), 1u);
    Enemy& pilot = *pilots[0];
    EXPECT_EQ(pilot.node().position(), engine::Vec3(1, 2, 0));
    EXPECT_EQ(pilot.posInit, engine::Vec3(1.5f, -1, 0));
    EXPECT_EQ(pilot.idBonus, TypeBullet::Bullet3);
    // A pilot has 10 health whatever its ship had; the ship here had 4.
    EXPECT_FLOAT_EQ(pilot.Health, 10);
    EXPECT_EQ(session_->score - score0, 5);
    // The wreck falls.
    ASSERT_NE(s.rigid2d, nullptr);
    EXPECT_TRUE(s.rigid2d->IsSimulated());
    Seconds(0.8f);
    EXPECT_LT(s.rigid2d->node().position().y, 2);
    // The pilot drops the ship's bonus when it goes.
    pilot.OnHit(10);
    std::vector<Item*> items;
    director_->node().GetComponentsInChildren(items);
    // Set by a weapon bonus of type Bullet3, the one given to the ship. Other things the pilot may
    // drop are ignored.
    bool laser = false;
    for (Item* i : items)
        laser |= i->typeItem == TypeItem::BonusBullet && i->typeBullet == TypeBullet::Bullet3;
    EXPECT_TRUE(laser);
}

TEST_F(SpecialsTest, APilotFliesFromWhereItsShipFellToTheSlotWhereItCanBeShot) {
    struct Drop {
        const char* where;
        engine::Vec3 fell;  // where the ship is shot down, in the world
        float swayTo;       // where the formation root has swayed to afterwards
        engine::Vec3 slot;  // the ship's slot, in the root's space
    };
    // Shot down on its way in near a side, its pilot would otherwise spend the rest of the sway outside the
    // field, where nothing hits it, and the wave would never end.
    for (const Drop& d : {Drop{"right side, root swayed right", {3.5f, 2, 0}, 0.5f, {1.5f, 2, 0}},
                          Drop{"left side, root swayed left", {-3.5f, 1, 0}, -0.5f, {-2, 1, 0}}}) {
        // With the root at the origin, local and world positions agree at the moment the ship
        // falls. On the right, a pilot left at local 3.5 would end at world 4.0 after the sway,
        // past the 3.6 limit, while its slot at 1.5 ends at 2.0.
        loader_->node().SetPosition({0, 0, 0});
        EnemySpace& s = SpawnShip(4, d.fell);
        s.posInit = d.slot;
        s.OnHit(4);
        Enemy* pilot = nullptr;
        for (Enemy* p : Pilots())
            if (!p->isDie) pilot = p;
        ASSERT_NE(pilot, nullptr) << d.where;
        EXPECT_EQ(pilot->node().position(), d.fell) << d.where << ": it starts where its ship fell";
        loader_->node().SetPosition({d.swayTo, 0, 0});
        // The flight to the slot has a fixed length, kSlotTime. The root is moved before it
        // starts, so landing exactly on the slot shows that the pilot flies in the root's space
        // and not to a fixed world point.
        Seconds(Enemy::kSlotTime + 0.1f);
        EXPECT_EQ(pilot->node().localPosition(), d.slot) << d.where;
        EXPECT_FALSE(pilot->isMove) << d.where;
        pilot->OnHit(10);
        EXPECT_TRUE(pilot->isDie) << d.where << ": in its slot it can be shot";
        Frames(30);
    }
}

TEST_F(SpecialsTest, TheWreckTakesHitsOnlyInsideThePlayFieldAndLeavesBelowTheScreen) {
    EnemySpace& s = SpawnShip(2, {0, -4, 0});
    s.OnHit(2);
    ASSERT_TRUE(s.isDie);
    // Let it fall out of the field.
    for (int f = 0; f < 600 && s.rigid2d->node().position().y > -6.5f; ++f) Frames(1);
    ASSERT_LE(s.rigid2d->node().position().y, -6.4f);
    // The wreck has 2 * 2 = 4 health, so a hit of 100 would break it at once if it counted.
    s.OnHit(100);
    EXPECT_TRUE(s.isInit) << "outside the field the wreck takes no hit";
    for (int f = 0; f < 600 && s.node().activeSelf(); ++f) Frames(1);
    EXPECT_FALSE(s.node().activeSelf());
    // The ship's node is hidden only when its body has dropped below -8, well under the field's
    // edge at -6.4, so an unbroken wreck is not removed while still in view.
    EXPECT_LT(s.rigid2d->node().position().y, -8);
}

}  // namespace
}  // namespace game::testing
