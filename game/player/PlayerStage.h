#pragma once
// On the gameplay screen: shows the player's part of the world (the ship, its shots and its bombs) exactly
// while the screen shows. The ship is a world object but belongs to the play session: it first wakes, takes
// its slot and waits for the loading screen when gameplay is first entered, and it is away while the other
// screens show.
#include "engine/core/Node.h"

namespace game {

class PlayerStage : public engine::Behaviour<PlayerStage> {
  public:
    engine::Node* stage = nullptr;

  protected:
    void OnActivate() override {
        if (stage) stage->SetActive(true);
    }
    void OnDeactivate() override {
        if (stage) stage->SetActive(false);
    }
};

}  // namespace game
