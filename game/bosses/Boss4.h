#pragma once
// The fourth boss: the third boss's fight, and the number-row keys 1 and 2 switch its running pattern to the
// moving or the attack one at any time of the fight.
#include <string_view>

#include "game/bosses/Boss3.h"

namespace game {

class Boss4 : public BossBehaviour<Boss4, Boss3> {
  public:
    std::string_view stateNormal() { return HealthBand(7); }

  protected:
    void OnFrame() override;
};

}  // namespace game
