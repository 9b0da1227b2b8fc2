#pragma once
// On the effect template: hands each instance back to the effect pool once it has lived LiveTime seconds of
// game time (a pause freezes it).
#include "engine/core/Node.h"

namespace game {

class AutoDespawnEffect : public engine::Behaviour<AutoDespawnEffect> {
  public:
    float LiveTime = 1;
    float StartTime = 0;  // game time at the last activation

  protected:
    void OnActivate() override;
    void OnFrame() override;
};

}  // namespace game
