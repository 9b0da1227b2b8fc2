#pragma once
// The death effects of the play screen: instances of one effect template, taken from a template pool and
// handed back after their lifetime, so a burst of deaths does not make new objects each time.
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/extras/TemplatePool.h"

namespace game {

class EffectPool : public engine::Behaviour<EffectPool> {
  public:
    static inline engine::InstanceSlot<EffectPool> Instance;
    static inline engine::InstanceSlot<engine::TemplatePool> Pool;  // created on this component's node
    engine::Node* EnemyDieEffect = nullptr;                         // the death effect template

    void SpawnEnemyDieEffect(engine::Vec3 position);

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game
