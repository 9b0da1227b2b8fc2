#pragma once
// The seventh boss: the sixth boss's fight on one line, y = 2, and each move first stops every tween running
// on the boss.
#include "game/bosses/Boss6.h"

namespace game {

class Boss7 : public BossBehaviour<Boss7, Boss6> {
  public:
    void Move() override;

  protected:
    engine::Vec2 Destination() const override;
};

}  // namespace game
