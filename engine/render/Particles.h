#pragma once
// A particle emitter: continuous emission (changeable while playing) and bursts, per-particle lifetime,
// speed, direction spread, gravity, size and colour over life, world or local simulation. Simulated on scaled
// time in the frame pass, drawn by the renderer. With collision on, a particle that enters a collider of
// `collisionMask` dies and the hit is reported to every ParticleHitReceiver on the emitter's node, with the
// collider's node. Play starts a cycle unless one is running; a looping emitter runs cycle after cycle,
// another stops emitting at the end of its cycle while its particles live out their lifetimes.
#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace engine {

class Collider2D;

struct ParticleHitReceiver {
    virtual ~ParticleHitReceiver() = default;
    virtual void OnParticleHit(Node& other) = 0;
};

struct Burst {
    float time = 0;  // seconds after Play
    int count = 10;
};

class Particles : public Behaviour<Particles> {
  public:
    // Settings (designer values)
    SpriteRef sprite;
    float duration = 1;  // one cycle
    bool loop = true;
    bool playOnActivate = true;
    float emissionRate = 10;  // particles per second
    std::vector<Burst> bursts;
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 1, speedMax = 2;
    float direction = 90;                     // degrees, 90 = up, in the emitter's space
    float spread = 30;                        // total cone angle in degrees (360: all around)
    Vec2 gravity{};                           // world units per second squared
    float sizeStart = 0.2f, sizeEnd = 0.05f;  // world units
    Color colorStart{}, colorEnd{1, 1, 1, 0};
    float emitRadius = 0;  // particles start inside a circle of this radius
    bool worldSpace = true;
    int maxParticles = 500;
    int sortingLayer = 0, order = 0;
    bool additive = false;
    bool collision = false;
    uint32_t collisionMask = 0xFFFFFFFFu;

    void Play();
    void Stop(bool clear = false);  // stops emitting; the live particles run out unless `clear`
    void Clear();
    void Emit(int count);  // at once, playing or not
    bool IsPlaying() const { return rt_.playing; }
    void SetEmissionRate(float r) { emissionRate = r; }
    int AliveCount() const { return static_cast<int>(rt_.live.size()); }

    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1;
    };
    const std::vector<Particle>& particles() const { return rt_.live; }
    // The world position of a particle (local simulation follows the emitter).
    Vec2 WorldPosition(const Particle& p) const;

  protected:
    void OnActivate() override;
    void OnFrame() override;

  private:
    void Spawn(int n);
    void FireBursts(float from, float to, bool includeEnd);
    void Collide();
    // What a copy of the emitter does not take over from its template.
    struct Runtime {
        std::vector<Particle> live;
        std::vector<Node*> hits;
        bool playing = false;
        float cycleTime = 0, emitCarry = 0;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

}  // namespace engine
