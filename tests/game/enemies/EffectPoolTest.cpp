// Death bursts come from the template pool, go back to it after their lifetime and never outnumber its limit;
// the pilots of the ships shot down are taken again too.
#include "game/enemies/EnemySpace.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace game::testing {
namespace {

class EffectPoolTest : public EnemyFixture {};

TEST_F(EffectPoolTest, TenKillsInOneFrameShowTenBurstsThatAllGoBackAndAreReused) {
    ASSERT_NE(EffectPool::Pool, nullptr);
    const engine::Node& tmpl = *EffectPool::Instance->EnemyDieEffect;
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 10; ++i) enemies.push_back(&SpawnEnemy(TypeEnemy::Enemy8, {i * 0.6f - 3, -1, 0}, 1));
    for (Enemy* e : enemies) e->OnHit(5);
    EXPECT_EQ(EffectPool::Pool->CountAll(tmpl), 10);
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 0);
    for (int i = 0; i < 10; ++i) {
        // Each burst shows where its enemy died.
        const engine::Node& fx = EffectPool::Pool->node().child(i);
        EXPECT_NEAR(fx.position().x, enemies[static_cast<size_t>(i)]->node().position().x, 1e-5);
    }
    Frames(30);
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 0) << "half a second in, all ten still play";
    Frames(31);
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 10) << "one second later all ten are back in the pool";

    SpawnEnemy(TypeEnemy::Enemy8, {0, 0, 0}, 1).OnHit(5);
    EXPECT_EQ(EffectPool::Pool->CountAll(tmpl), 10) << "the next kill reuses one";
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 9);
}

TEST_F(EffectPoolTest, APauseFreezesABurst) {
    SpawnEnemy(TypeEnemy::Enemy1, {0, 0, 0}, 1).OnHit(5);
    engine::Time::SetTimeScale(0);
    Frames(120);
    const engine::Node& tmpl = *EffectPool::Instance->EnemyDieEffect;
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 0);
    engine::Time::SetTimeScale(1);
    Frames(61);
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 1);
}

// Nodes of the subtree, hidden ones included.
int NodesUnder(const engine::Node& n) {
    int count = 1;
    for (const auto& ch : n.children()) count += NodesUnder(*ch);
    return count;
}

TEST_F(EffectPoolTest, ThousandsOfDeathsNeverHoldMoreBurstsThanTheLimit) {
    const engine::Node& tmpl = *EffectPool::Instance->EnemyDieEffect;
    const engine::Node& pool = EffectPool::Pool->node();
    const int perBurst = NodesUnder(tmpl);
    struct Round {
        int kills;  // in one frame
        int rounds;
        int expected;
    };
    // A hundred at once (more than the fullest formation) reach the limit and go no further; rounds of
    // thirty, one a second, take their bursts back from the pool; two thousand deaths change nothing.
    for (const Round& r : {Round{100, 8, EffectPool::kMaxBursts}, Round{30, 40, EffectPool::kMaxBursts}}) {
        for (int k = 0; k < r.rounds; ++k) {
            for (int i = 0; i < r.kills; ++i)
                SpawnEnemy(TypeEnemy::Enemy8, {(i % 10) * 0.6f - 3, -3.0f + (i / 10) * 0.4f, 0}, 1).OnHit(5);
            EXPECT_EQ(EffectPool::Pool->CountAll(tmpl), r.expected) << r.kills << " a frame, round " << k;
            Frames(61);
        }
        EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), r.expected) << "all back after their second";
    }
    EXPECT_EQ(NodesUnder(pool), 1 + EffectPool::kMaxBursts * perBurst) << "nothing else gathers in the pool";
    // At the limit a death takes over the burst that started longest ago, where that enemy died.
    constexpr int kLate = 5;
    for (int i = 0; i < EffectPool::kMaxBursts + kLate; ++i)
        SpawnEnemy(TypeEnemy::Enemy8, {i < EffectPool::kMaxBursts ? -2.0f : 2.0f, 0, 0}, 1).OnHit(5);
    EXPECT_EQ(EffectPool::Pool->CountAll(tmpl), EffectPool::kMaxBursts);
    EXPECT_EQ(EffectPool::Pool->CountInactive(tmpl), 0);
    int right = 0;
    for (const auto& fx : pool.children()) right += fx->position().x > loader_->node().position().x;
    EXPECT_EQ(right, kLate) << "each late death shows its burst where it died";
}

TEST_F(EffectPoolTest, EveryShipShotDownDropsAPilotThatIsTakenAgainOnceItIsGone) {
    const engine::Node* pilotTemplate = nullptr;
    for (const engine::Node* t : loader_->arrEnemy)
        if (const auto* ship = t ? t->GetComponent<EnemySpace>() : nullptr) pilotTemplate = ship->goPilot;
    ASSERT_NE(pilotTemplate, nullptr);
    auto pilots = [&] {
        int n = 0;
        for (const auto& ch : loader_->node().children()) n += ch->name() == pilotTemplate->name();
        return n;
    };
    for (int k = 0; k < 500; ++k) {
        // Two at a time: the second falls while the first is still in play.
        const engine::Vec3 at{k % 2 ? 1.0f : -1.0f, 0.5f, 0};
        Enemy* a = director_->InitEnemy(at, pilotTemplate);
        Enemy* b = director_->InitEnemy(-at, pilotTemplate);
        ASSERT_TRUE(a && b);
        ASSERT_NE(a, b);
        for (Enemy* e : {a, b}) {
            EXPECT_TRUE(e->node().activeInHierarchy());
            EXPECT_EQ(e->Health, 10) << "a pilot taken again is whole again";
            EXPECT_FALSE(e->isDie);
            EXPECT_NEAR(e->node().position().x, e == a ? at.x : -at.x, 1e-5f) << "where its ship fell";
            e->OnHit(100);
            EXPECT_TRUE(e->isDie);
        }
        Frames(30);
    }
    EXPECT_EQ(pilots(), 2);
}

}  // namespace
}  // namespace game::testing
