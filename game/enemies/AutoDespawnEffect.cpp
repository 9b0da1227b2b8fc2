/*
 * Notes the game time at each activation, so a reused effect gets its full LiveTime; without a
 * pool, the node is only switched off.
 */
#include "game/enemies/AutoDespawnEffect.h"

#include "engine/core/Time.h"
#include "game/enemies/EffectPool.h"

namespace game {

void AutoDespawnEffect::OnActivate() {
    StartTime = static_cast<float>(engine::Time::TimeSinceStart());
}

void AutoDespawnEffect::OnFrame() {
    if (static_cast<float>(engine::Time::TimeSinceStart()) - StartTime < LiveTime) return;
    if (EffectPool::Pool)
        EffectPool::Pool->Despawn(node());
    else
        node().SetActive(false);
}

}  // namespace game
