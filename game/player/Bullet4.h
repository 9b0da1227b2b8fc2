#pragma once
// The projectile of weapon kind Bullet4: flies like Bullet, but at half its speed argument, and hurts by its
// damage argument times the power multiplier times three quarters.
#include "engine/core/Node.h"

namespace game {

class Bullet4 : public engine::Behaviour<Bullet4> {
  public:
    float speed = 3;
    float damage = 2;  // before the three-quarter ratio of the hit

    void Init(float prDamage, float prSpeed, engine::Vec3 pos, float rot, float scale);

    void OnTriggerBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
};

}  // namespace game
