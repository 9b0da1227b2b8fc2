#pragma once
// On every boss projectile: a touch hurts the ship (which may be shielded) and the projectile flies on; it
// leaves play beyond 10 units from the middle of the field, at the screen bomb's event and when the level's
// objects are cleared. The flight itself is the shot pattern's (engine/extras/ShotPattern.h).
#include "engine/core/Node.h"

namespace game {

class BulletBoss : public engine::Behaviour<BulletBoss> {
  public:
    static constexpr float kRadius = 10;

    void OnTriggerBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    // The distance check runs in the frame pass rather than as one timed sequence per flight, which would
    // allocate at every shot.
    void OnFrame() override;
};

}  // namespace game
