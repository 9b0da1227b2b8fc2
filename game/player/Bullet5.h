#pragma once
// The particle gun (weapon kind Bullet5): a stream of particles from the ship that hurt what they touch. What
// the particles can hit is the particle effect's collision mask; every hit is reported by the engine to this
// component, which sits on the emitter's node. The stream thickens with the weapon level from the first hit
// on.
#include "engine/core/Node.h"
#include "engine/render/Particles.h"

namespace game {

class Bullet5 : public engine::Behaviour<Bullet5>, public engine::ParticleHitReceiver {
  public:
    engine::Handle<engine::Particles> effBullet;       // the gun's particle effect
    engine::Handle<engine::Particles> emissionModule;  // its emission settings, cached when created

    // Sets the emission rate for the level (30 in maximum fire, else 2 L + 10 per second) and returns the
    // damage of one particle: (6 in maximum fire, else L / 10 + 5) times the power multiplier times three
    // quarters.
    float GetDamage();

    void OnParticleHit(engine::Node& other) override;

  protected:
    void OnCreate() override;
};

}  // namespace game
