#pragma once
// The sky behind the play field: scrolls the texture of every quad under its node slowly downwards, so the
// ship seems to fly up through the stars. The level loader picks which sky (material) the quads show.
#include "engine/core/Node.h"

namespace game {

class ScrollingBackground : public engine::Behaviour<ScrollingBackground> {
  public:
    float speed = 0.02f;  // texture heights per second of game time; a pause freezes the sky with the game

  protected:
    void OnFrame() override;
};

}  // namespace game
