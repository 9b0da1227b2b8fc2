// What a kill and a drop request yield: at most one weapon pickup and one coin or food pickup per kill, the
// coin or food half the time outside the boss wave of levels 1 to 3 and always inside it.
#include <array>
#include <map>

#include "engine/core/Random.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Kinds.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

class DropsTest : public EnemyFixture {};

struct KillCase {
    TypeEnemy kind;
    float damage;
    TypeBullet bonus;
    int weaponPickups;  // active right after the kill (a None bonus hides itself at once)
};

TEST_F(DropsTest, AKillDropsAtMostOneWeaponAndOneCoinOrFood) {
    const KillCase cases[] = {
        {TypeEnemy::Enemy1, 1.0f, TypeBullet::Bullet2, 1},
        {TypeEnemy::Enemy2, 3.0f, TypeBullet::None, 0},
        {TypeEnemy::Enemy5, 1000.0f, TypeBullet::BulletLaser, 1},
        {TypeEnemy::Enemy18, 2.5f, TypeBullet::None, 0},
        {TypeEnemy::Enemy9, 0.5f, TypeBullet::Bullet5, 1},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.bonus)) + " damage " + std::to_string(c.damage));
        for (int seed = 1; seed <= 20; ++seed) {
            engine::Random::Seed(static_cast<uint64_t>(seed));
            ClearField();
            Enemy& e = SpawnEnemy(c.kind, {0, -1, 0}, 1.0f);
            e.SetBonus(c.bonus);
            // Hits keep coming until the enemy is dead, and some more after it.
            for (int k = 0; k < 4; ++k) e.OnHit(c.damage);
            EXPECT_TRUE(e.isDie);
            EXPECT_EQ(ActiveItems(TypeItem::BonusBullet), c.weaponPickups);
            const int food = ActiveItems(TypeItem::Gold) + ActiveItems(TypeItem::Silver) +
                             ActiveItems(TypeItem::DuiGa) + ActiveItems(TypeItem::ThitGa1) +
                             ActiveItems(TypeItem::ThitGa2);
            EXPECT_LE(food, 1);
            EXPECT_EQ(ActiveItems(), c.weaponPickups + food) << "nothing else is dropped";
            const bool coinKind = static_cast<int>(c.kind) <= static_cast<int>(TypeEnemy::Enemy3);
            if (coinKind) {
                EXPECT_EQ(ActiveItems(TypeItem::ThitGa1) + ActiveItems(TypeItem::ThitGa2), 0);
            } else {
                EXPECT_EQ(ActiveItems(TypeItem::Gold) + ActiveItems(TypeItem::Silver), 0);
            }
        }
    }
}

struct OddsCase {
    int level;
    bool bossWave;
    bool always;
};

TEST_F(DropsTest, CoinOrFoodComesHalfTheTimeExceptInTheEarlyBossWaves) {
    const OddsCase cases[] = {
        {1, false, false}, {3, false, false}, {4, false, false}, {7, true, false},
        {1, true, true},   {2, true, true},   {3, true, true},   {4, true, false},
    };
    const std::array<std::array<TypeItem, 3>, 2> sets = {
        {{TypeItem::Gold, TypeItem::Silver, TypeItem::DuiGa},
         {TypeItem::DuiGa, TypeItem::ThitGa1, TypeItem::ThitGa2}}};
    for (const OddsCase& c : cases) {
        for (const auto& set : sets) {
            SCOPED_TRACE("level " + std::to_string(c.level) + (c.bossWave ? " boss wave" : "") + " set " +
                         std::string(Name(set[0])));
            LoadMap::idMap = c.level;
            LoadMap::countWave = 4;
            LoadMap::currentWave = c.bossWave ? 4 : 2;
            LoadMap::idBoss = c.bossWave ? 0 : -1;
            EXPECT_EQ(director_->checkRandomItem(), c.always);
            engine::Random::Seed(static_cast<uint64_t>(1000 + c.level));
            constexpr int kRequests = 2000;
            std::map<TypeItem, int> got;
            int yielded = 0;
            for (int i = 0; i < kRequests; ++i) {
                Item* item = director_->InstanceItem(set);
                if (!item) continue;
                ++yielded;
                ++got[item->typeItem];
                EXPECT_TRUE(item->node().activeInHierarchy());
                item->Disable();
            }
            if (c.always) {
                EXPECT_EQ(yielded, kRequests);
            } else {
                EXPECT_NEAR(yielded, kRequests / 2, kRequests * 0.03);
            }
            for (TypeItem kind : set) EXPECT_NEAR(got[kind], yielded / 3.0, yielded * 0.05) << Name(kind);
        }
    }
}

TEST_F(DropsTest, AWeaponRequestIsAlwaysServed) {
    LoadMap::idMap = 5;
    for (int i = 0; i < 200; ++i) {
        Item* item = director_->InstanceItem({TypeItem::BonusBullet});
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->typeItem, TypeItem::BonusBullet);
        item->Disable();
    }
    // Reused by name: the hidden pickup comes back instead of a new one.
    EXPECT_EQ(director_->node().childCount(), 1);
}

// The spares a level start makes stand in for the copies drops would make, and for nothing else: they wait
// hidden outside the director; a drop that finds a hidden copy under the director (at the front, or hidden in
// place by the clearing event) still takes it; only a drop that would make a new copy takes a spare, which
// stands where that copy would (last under the director, at the template's place) and, like it, starts
// listening at its first shown frame. A second level start adds none.
TEST_F(DropsTest, SparesStandInOnlyForTheCopiesADropWouldMake) {
    const int children = director_->node().childCount();
    director_->ReserveDrops();
    director_->ReserveDrops();
    EXPECT_EQ(director_->node().childCount(), children) << "the spares wait outside the director";
    for (const kinds::PickupKind& kind : kinds::kPickups) {
        if (!director_->TemplateFor(kind.type)) continue;
        EXPECT_EQ(director_->CountSpares(kind.type), EnemyManager::ReservedDrops(kind.type))
            << Name(kind.type);
    }
    EXPECT_EQ(ActiveItems(), 0);

    EventDispatcher& bus = EventDispatcher::Instance();
    const int listeners = bus.ListenerCount(EventID::BulletEnemy);
    const Item& tmpl = *director_->TemplateFor(TypeItem::Trung);
    const int spares = director_->CountSpares(TypeItem::Trung);
    Item& egg = director_->GetPool(TypeItem::Trung, tmpl);
    EXPECT_EQ(director_->CountSpares(TypeItem::Trung), spares - 1);
    EXPECT_EQ(director_->node().childCount(), children + 1);
    EXPECT_EQ(&director_->node().child(children), &egg.node());
    EXPECT_EQ(egg.node().localPosition(), tmpl.node().localPosition());
    EXPECT_TRUE(egg.node().activeInHierarchy());
    EXPECT_EQ(bus.ListenerCount(EventID::BulletEnemy), listeners)
        << "a new copy listens from its first frame";
    egg.Init({0, 0, 0}, TypeBullet::Bullet1);
    Frames(1);
    EXPECT_EQ(bus.ListenerCount(EventID::BulletEnemy), listeners + 1);
    bus.PostEvent(EventID::Disable);  // hidden where it stands
    EXPECT_FALSE(egg.node().activeSelf());
    EXPECT_EQ(&director_->GetPool(TypeItem::Trung, tmpl), &egg)
        << "a copy hidden in place goes before a spare";
    EXPECT_EQ(director_->CountSpares(TypeItem::Trung), spares - 1);
    egg.Disable();  // hidden at the front
    EXPECT_EQ(&director_->GetPool(TypeItem::Trung, tmpl), &egg);
    EXPECT_EQ(director_->CountSpares(TypeItem::Trung), spares - 1);
    EXPECT_EQ(director_->node().childCount(), children + 1);
    // Boss one's eggs come from the same pool.
    egg.Disable();
    EXPECT_EQ(director_->InstanceBulletBoss1({0, 0, 0}), &egg);
    ASSERT_NE(director_->InstanceBulletBoss1({0, 0, 0}), nullptr);
    EXPECT_EQ(director_->CountSpares(TypeItem::Trung), spares - 2);
    EXPECT_EQ(director_->node().childCount(), children + 2);
}

}  // namespace
}  // namespace game::testing
