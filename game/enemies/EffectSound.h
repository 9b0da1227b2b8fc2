#pragma once
// On the death effect: the burst sound (the enemy's death sound) each time an instance is shown.
#include "engine/core/Node.h"

namespace game {

class EffectSound : public engine::Behaviour<EffectSound> {
  protected:
    void OnActivate() override;
};

}  // namespace game
