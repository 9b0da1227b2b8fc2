#include "game/enemies/EffectPool.h"

namespace game {

void EffectPool::OnCreate() {
    Instance.Set(this);
    auto& pool = node().AddComponent<engine::TemplatePool>();
    pool.capacity = kMaxBursts;
    Pool.Set(&pool);
}

void EffectPool::OnDestroy() {
    if (Instance != this) return;
    Instance.Set(nullptr);
    Pool.Set(nullptr);
}

void EffectPool::SpawnEnemyDieEffect(engine::Vec3 position) {
    if (!Pool || !EnemyDieEffect) return;
    // Placed before it is switched on, so a world-space burst starts where the enemy died.
    Pool->Spawn(*EnemyDieEffect, position);
}

}  // namespace game
