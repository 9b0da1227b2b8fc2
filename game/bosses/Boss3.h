#pragma once
// The third boss: the second boss's fight with a shower of coins and food without the drumstick.
#include "game/bosses/Boss2.h"

namespace game {

class Boss3 : public BossBehaviour<Boss3, Boss2> {
  protected:
    std::span<const TypeItem> ShowerList() const override { return CoinsAndMeat(); }
};

}  // namespace game
