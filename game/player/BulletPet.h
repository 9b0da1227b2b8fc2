#pragma once
// A shot of the pet drone: it flies straight up to the top of the screen at 10 units a second and hurts the
// first enemy it touches a little.
#include "engine/core/Node.h"
#include "engine/physics/Physics2D.h"

namespace game {

class BulletPet : public engine::Behaviour<BulletPet> {
  public:
    static constexpr float kTop = 8.0f;
    static constexpr float kSecondsPerUnit = 0.1f;
    static constexpr float kDamage = 0.2f;

    void Init(engine::Vec3 pos);
    // How long a shot from height y takes to reach the top.
    static float FlightTime(float y) { return (kTop - y) * kSecondsPerUnit; }

    void OnTriggerBegin(engine::Collider2D& other) override;

  protected:
    void OnFrame() override;
};

}  // namespace game
