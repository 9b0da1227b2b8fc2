#pragma once
// The player's part of the world (the ship, its shots and its bombs) belongs to the play session: it shows
// exactly while the gameplay screen shows. The ship still takes its slot when the scene is built, so the
// session can reach it from the start, but its first frame — which places it and waits for the loading screen
// — comes only once gameplay is first entered.
#include "engine/core/Node.h"

namespace game {

// On the gameplay screen: shows and hides the stage with the screen.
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

// The stage's last child: once everything before it on the stage has been created, puts the stage away unless
// the gameplay screen already shows.
class PlayerStageGate : public engine::Behaviour<PlayerStageGate> {
  public:
    engine::Node* screen = nullptr;

  protected:
    void OnCreate() override {
        if (screen && !screen->activeInHierarchy() && node().parent()) node().parent()->SetActive(false);
    }
};

}  // namespace game
