// One physics step of a busy wave: hundreds of hand-moved trigger bullets against hand-moved enemies, counted
// as the game pays for it (node poses into the world, the Box2D step, the contacts delivered).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"

namespace {

using namespace engine;

class HitCounter : public Behaviour<HitCounter> {
  public:
    static inline int64_t hits = 0;
    void OnTriggerBegin(Collider2D&) override { ++hits; }
};

constexpr int kEnemies = 60;
constexpr int kBulletLayer = 8, kEnemyLayer = 9;
constexpr float kBulletSpeed = 12;  // m/s
constexpr float kTop = 8, kBottom = -8;

struct Wave {
    Scene scene;
    std::vector<Node*> bullets, enemies;

    Wave(int bulletCount, bool layerPairs) {
        Resets::All();
        Log::SetStderr(false);
        Physics2D::Reset();
        if (layerPairs) {
            // As the game sets them up: bullets do not meet bullets, enemies do not meet enemies.
            Physics2D::SetLayersCollide(kBulletLayer, kBulletLayer, false);
            Physics2D::SetLayersCollide(kEnemyLayer, kEnemyLayer, false);
        }
        Node& shots = scene.CreateRoot("Bullets");
        Node& cast = scene.CreateRoot("Enemies");
        scene.BeginBuild();
        // Ten columns of six enemies in the upper half of a 9 x 16 m field; the body on the enemy, the
        // collider on its tagged child, as the game builds them.
        for (int i = 0; i < kEnemies; ++i) {
            Node& e = cast.CreateChild("Enemy");
            e.SetLocalPosition(
                {-4.05f + 0.9f * static_cast<float>(i % 10), 1.5f + 1.0f * static_cast<float>(i / 10), 0});
            e.AddComponent<Body2D>();
            Node& hit = e.CreateChild("Hit");
            hit.SetTag("Enemy");
            hit.SetLayer(kEnemyLayer);
            auto& c = hit.AddComponent<Collider2D>();
            c.size = {0.7f, 0.7f};
            hit.AddComponent<HitCounter>();
            enemies.push_back(&e);
        }
        // Bullets in 40 lanes, spread over the whole height so that a steady share is inside enemies.
        for (int i = 0; i < bulletCount; ++i) {
            Node& b = shots.CreateChild("Bullet");
            b.SetLayer(kBulletLayer);
            float lane = static_cast<float>(i % 40);
            float row = static_cast<float>(i / 40);
            float rows = std::ceil(static_cast<float>(bulletCount) / 40.0f);
            b.SetLocalPosition({-4.4f + 0.22f * lane, kBottom + (kTop - kBottom) * row / rows, 0});
            b.AddComponent<Body2D>();
            auto& c = b.AddComponent<Collider2D>();
            c.size = {0.12f, 0.35f};
            c.isTrigger = true;
            b.AddComponent<HitCounter>();
            bullets.push_back(&b);
        }
        scene.EndBuild();
    }

    // What the game's components do in their step callbacks: bullets fly up and wrap, enemies sway.
    void MoveByHand(int step) {
        float dy = kBulletSpeed * Time::kPhysicsStep;
        for (Node* b : bullets) {
            Vec3 p = b->localPosition();
            p.y += dy;
            if (p.y > kTop) p.y -= kTop - kBottom;
            b->SetLocalPosition(p);
        }
        float sway = 0.01f * std::sin(static_cast<float>(step) * 0.05f);
        for (Node* e : enemies) e->Translate({sway, 0, 0}, false);
    }
};

void StepWave(benchmark::State& state, bool layerPairs) {
    Wave wave(static_cast<int>(state.range(0)), layerPairs);
    PhysicsSystem physics;  // stepped here directly, not through the frame loop
    int step = 0;
    for (int i = 0; i < 50; ++i) {  // settle the broad phase first
        wave.MoveByHand(step++);
        physics.PhysicsStep(Time::kPhysicsStep);
    }
    HitCounter::hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wave.MoveByHand(step++);
        state.ResumeTiming();
        physics.PhysicsStep(Time::kPhysicsStep);
    }
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(HitCounter::hits) / static_cast<double>(state.iterations()));
    state.counters["bodies"] = Physics2D::BodyCount();
    Physics2D::Reset();
}

void BM_PhysicsStep(benchmark::State& state) {
    StepWave(state, true);
}
BENCHMARK(BM_PhysicsStep)->Arg(600)->Unit(benchmark::kMicrosecond);

// The same wave with every layer pair left to meet: bullets side by side are tested against each other too.
void BM_PhysicsStepAllPairs(benchmark::State& state) {
    StepWave(state, false);
}
BENCHMARK(BM_PhysicsStepAllPairs)->Arg(600)->Unit(benchmark::kMicrosecond);

// A query after a step brings the world up to the nodes' poses first; this is what that costs on the same
// wave.
void BM_PhysicsQuery(benchmark::State& state) {
    Wave wave(static_cast<int>(state.range(0)), true);
    PhysicsSystem physics;
    physics.PhysicsStep(Time::kPhysicsStep);
    std::vector<Collider2D*> out;
    for (auto _ : state) {
        Physics2D::OverlapBox({0, 4}, {3, 3}, 30, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PhysicsQuery)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
