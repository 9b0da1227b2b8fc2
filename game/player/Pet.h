#pragma once
// The pet drone: a small companion beside the ship that, while its node is active, fires a weak shot
// straight up every 0.12 s of game time. A level switches it on with its "pet" field.
#include <vector>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "game/player/BulletPet.h"

namespace game {

class Pet : public engine::Behaviour<Pet> {
  public:
    engine::NotCopied<std::vector<BulletPet*>> lsBulletPet;  // every shot this pet made, reused in list order
    engine::Handle<engine::Node> trnBulletPet;
    engine::Handle<BulletPet> bulletPet;  // the shot template

    static constexpr float kInterval = 0.12f;

    engine::Sequence InitBullet();
    // Shots in flight, for the state dump.
    int CountFlying() const;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

}  // namespace game
