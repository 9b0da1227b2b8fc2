#include "engine/app/FrameLoop.h"

#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/extras/FrameEvents.h"
#include "engine/flow/Sequence.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"

namespace engine {
namespace {
struct LoopState {
    float accumulator = 0;
};
LoopState& L() {
    static LoopState s;
    return s;
}
}  // namespace

float FrameLoop::PhysicsAccumulator() {
    return L().accumulator;
}

// The order of one frame:
//  1. the clock advances (scaled time stands still at time scale 0)
//  2. a requested scene load happens
//  3. input is gathered
//  4. components activated since the last frame join; those new get their first-frame call
//  5. fixed physics steps of 0.02 s of scaled time: every component's step callback, then the world step and
//  its
//     contact callbacks (none at time scale 0)
//  6. pointer input is routed to the UI and to world objects
//  7. every live component's every-frame call
//  8. timers due, then timed sequences whose wait is over, then tweens
//  9. every live component's late call (layout, camera), the per-frame subscribers, then drawing
// 10. destruction requested during the frame, and a scene load requested during it
// 11. this frame's one-shot input is forgotten
void FrameLoop::RunFrame(float unscaledDelta) {
    auto& l = L();
    Time::BeginFrame(unscaledDelta);
    Scene* scene = Scene::Current();
    if (scene) scene->ProcessPendingLoad();
    scene = Scene::Current();
    const auto& systems = FrameSystems::ForFrame();
    for (auto* s : systems)
        if (s) s->BeginFrame();
    if (scene) scene->RunStartPass();

    l.accumulator += Time::DeltaTime();
    int steps = 0;
    while (l.accumulator >= Time::kPhysicsStep - 1e-6f && steps < 8) {
        l.accumulator -= Time::kPhysicsStep;
        ++steps;
        if (scene) scene->RunPhysicsPass();
        for (auto* s : systems)
            if (s) s->PhysicsStep(Time::kPhysicsStep);
    }
    if (steps == 8) l.accumulator = 0;  // far behind: drop the rest instead of spiralling
    if (l.accumulator < 0) l.accumulator = 0;

    for (auto* s : systems)
        if (s) s->BeforeFramePass();
    if (scene) scene->RunFramePass();
    Timers::Update();
    Sequencer::Update();
    // Under a modal overlay the tweens on real time stand still with the rest of the game.
    Tweens::Update(Time::DeltaTime(), Time::Frozen() ? 0.0f : Time::UnscaledDeltaTime());
    if (scene) scene->RunLatePass();
    FrameEvents::Dispatch();
    for (auto* s : systems)
        if (s) s->Render();
    if (scene) {
        scene->ProcessDestroys();
        scene->ProcessPendingLoad();
    }
    for (auto* s : systems)
        if (s) s->EndFrame();
}

void FrameLoop::RunFrames(int n, float unscaledDelta) {
    for (int i = 0; i < n; ++i) RunFrame(unscaledDelta);
}

[[maybe_unused]] static const bool joinedFrameLoopResets = Resets::Join([] { L().accumulator = 0; });

}  // namespace engine
