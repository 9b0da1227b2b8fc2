#pragma once
// The screen bomb: flies from the ship to the centre of the field in 0.3 s of real time (so slow motion does
// not slow it), then detonates — every enemy collider on the screen takes 7, harmful drops and homing
// missiles go with a small explosion each, boss projectiles clear through the bomb event — shows its blast
// and is destroyed 4 s later. Each tap makes a new bomb; none is reused.
#include "engine/core/Node.h"
#include "engine/render/Particles.h"

namespace game {

class Rocket : public engine::Behaviour<Rocket> {
  public:
    static constexpr float kFlightTime = 0.3f;
    static constexpr float kDamage = 7;
    static constexpr float kLifeAfterBlast = 4;
    static constexpr float kExplosionLife = 1;
    static constexpr engine::Vec2 kBlastSize{7.2f, 12.8f};  // centred on the origin

    engine::Handle<engine::Particles> goEff1;  // the flying bomb's trail, stopped at detonation
    engine::Handle<engine::Particles> goEff;   // the blast, shown by activating its node
    engine::Handle<engine::Node> goEff3;  // small explosion template, copied for everything the blast hits

    // Launches the bomb towards the centre.
    void Init();

  protected:
    void OnDestroy() override;

  private:
    void Detonate();
    void Explosion(engine::Vec3 at);
};

// Destroys its node a fixed time after it was added (the bomb's small explosions).
class DestroyAfter : public engine::Behaviour<DestroyAfter> {
  public:
    float seconds = 1;
    DestroyAfter() = default;
    explicit DestroyAfter(float s) : seconds(s) {}

  protected:
    void OnCreate() override;
};

}  // namespace game
