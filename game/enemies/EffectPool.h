#pragma once
// The death effects of the play screen: instances of one effect template, taken from a template pool and
// handed back after their lifetime, so a burst of deaths does not make new objects each time. The pool holds
// kMaxBursts of them at most: past that a death takes over the burst that started longest ago.
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/extras/TemplatePool.h"

namespace game {

class EffectPool : public engine::Behaviour<EffectPool> {
  public:
    static inline engine::InstanceSlot<EffectPool> Instance;
    static inline engine::InstanceSlot<engine::TemplatePool> Pool;  // created on this component's node
    engine::Node* EnemyDieEffect = nullptr;                         // the death effect template
    // More than a bomb over the fullest formation kills at once.
    static constexpr int kMaxBursts = 48;

    void SpawnEnemyDieEffect(engine::Vec3 position);

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game
