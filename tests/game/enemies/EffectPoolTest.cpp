// Death bursts come from the template pool and go back to it after their lifetime.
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

}  // namespace
}  // namespace game::testing
