#pragma once
// The fifth boss: the third boss's fight; its health bands are named as for bosses four to seven.
#include <string_view>

#include "game/bosses/Boss3.h"

namespace game {

class Boss5 : public BossBehaviour<Boss5, Boss3> {
  public:
    std::string_view stateNormal() { return HealthBand(7); }
};

}  // namespace game
