#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Messages.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

namespace engine {
namespace {
Vec2 Rotate(Vec2 v, float deg) {
    float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

void Particles::Play() {
    if (rt_.playing) return;
    rt_.playing = true;
    rt_.cycleTime = 0;
    rt_.emitCarry = 0;
}

void Particles::Stop(bool clear) {
    rt_.playing = false;
    if (clear) Clear();
}

void Particles::Clear() {
    rt_.live.clear();
}

void Particles::Emit(int count) {
    Spawn(count);
}

Vec2 Particles::WorldPosition(const Particle& p) const {
    return worldSpace ? p.pos : node().TransformPoint(Vec3(p.pos)).xy();
}

void Particles::OnActivate() {
    if (!playOnActivate) return;
    // A pooled effect shown again starts over rather than carrying the last showing's sparks.
    Clear();
    rt_.playing = false;
    Play();
}

void Particles::Spawn(int n) {
    n = std::min(n, maxParticles - static_cast<int>(rt_.live.size()));
    if (n <= 0) return;
    Node& self = node();
    float worldRot = worldSpace ? self.rotation() : 0;
    for (int i = 0; i < n; ++i) {
        Vec2 start{};
        if (emitRadius > 0) {
            float r = emitRadius * std::sqrt(Random::Value());
            start = Rotate({r, 0}, Random::Range(0.0f, 360.0f));
        }
        float angle = direction + Random::Range(-spread * 0.5f, spread * 0.5f);
        float speed = Random::Range(speedMin, speedMax);
        float life = std::max(Random::Range(lifetimeMin, lifetimeMax), 1e-4f);
        Particle p;
        p.vel = Rotate({speed, 0}, angle + worldRot);
        p.pos = worldSpace ? self.TransformPoint(Vec3(start)).xy() : start;
        p.life = life;
        rt_.live.push_back(p);
    }
}

void Particles::FireBursts(float from, float to, bool includeEnd) {
    for (const Burst& b : bursts)
        if (b.time >= from && (b.time < to || (includeEnd && b.time <= to))) Spawn(b.count);
}

void Particles::OnFrame() {
    float dt = Time::DeltaTime();
    if (dt <= 0) return;

    // Gravity is a world direction; a particle simulated in the emitter's space feels it through that space.
    Vec2 g = gravity;
    if (!worldSpace && (g.x != 0 || g.y != 0)) {
        Vec3 o = node().position();
        g = (node().InverseTransformPoint(o + Vec3(g)) - node().InverseTransformPoint(o)).xy();
    }
    std::erase_if(rt_.live, [dt](Particle& p) {
        p.age += dt;
        return p.age >= p.life;
    });
    for (Particle& p : rt_.live) {
        p.vel += g * dt;
        p.pos += p.vel * dt;
    }

    if (rt_.playing) {
        float prev = rt_.cycleTime;
        rt_.cycleTime += dt;
        bool ended = rt_.cycleTime >= duration;
        float emitTime = (ended && !loop) ? std::max(duration - prev, 0.0f) : dt;
        rt_.emitCarry += (emissionRate > 0 ? emissionRate : 0.0f) * emitTime;
        // A hair of slack so that rate x time landing on a whole number emits it despite rounding.
        int n =
            static_cast<int>(std::min(std::floor(rt_.emitCarry + 1e-4f), static_cast<float>(maxParticles)));
        if (n > 0) {
            rt_.emitCarry -= static_cast<float>(n);
            Spawn(n);
        }
        FireBursts(prev, std::min(rt_.cycleTime, duration), ended);
        if (ended) {
            if (loop && duration > 0) {
                rt_.cycleTime = std::fmod(rt_.cycleTime - duration, duration);
                FireBursts(0, rt_.cycleTime, false);
            } else {
                rt_.playing = false;
            }
        }
    }

    if (collision) Collide();
}

void Particles::Collide() {
    std::vector<Collider2D*> found;
    rt_.hits.clear();
    Physics2D::Batch batch;  // nothing moves between these queries: bring the world up to date once
    std::erase_if(rt_.live, [&](const Particle& p) {
        found.clear();
        Physics2D::OverlapPointAll(WorldPosition(p), found, collisionMask);
        if (found.empty()) return false;
        rt_.hits.push_back(&found.front()->node());
        return true;
    });
    // Receivers may emit or clear; they get a copy so the list stays whole while they run.
    std::vector<Node*> hits;
    hits.swap(rt_.hits);
    for (Node* other : hits) Send(node(), &ParticleHitReceiver::OnParticleHit, *other);
}

}  // namespace engine
