// One frame of the engine loop with a crowd of busy nodes: every node runs an endless timed sequence, a
// repeating timer and a looping tween, the load a dense wave of enemies puts on the core. A steady frame must
// not touch the heap: bench/AllocCount.h counts every global allocation made inside the timed loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/AllocCount.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/flow/Sequence.h"
#include "engine/flow/Tween.h"

namespace {
using namespace engine;

class Drone : public Behaviour<Drone> {
  public:
    int beats = 0, blinks = 0, flashes = 0, frames = 0;
    void Begin(int i) {
        StartSequence(Patrol());
        // Spread the timers so that a frame sees a steady trickle, not all of them at once.
        InvokeEvery("Blink", 0.005f * static_cast<float>(i % 100), 0.25f, [this] { ++blinks; });
        Vec3 p = node().localPosition();
        Tweens::LocalMove(node(), p + Vec3{0, 1, 0}, 0.5f + 0.001f * static_cast<float>(i % 200))
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    }

  protected:
    void OnFrame() override { ++frames; }

  private:
    Sequence Patrol() {
        for (;;) {
            co_await Wait(0.5f);
            ++beats;
            // A one-shot timer each beat, the way the game schedules a flash or a delayed shot.
            Invoke("Flash", 0.1f, [this] { ++flashes; });
        }
    }
};

// The game always has systems in the loop (input, physics, drawing); an idle one keeps their bookkeeping in
// the measured frame.
struct IdleSystem : FrameSystem {
    int frames = 0;
    void BeginFrame() override { ++frames; }
};

void BM_EngineFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    bool stderrWas = Log::StderrEnabled();
    Log::SetStderr(false);
    Resets::All();
    auto scene = std::make_unique<Scene>();
    Node& wave = scene->CreateRoot("Wave");
    std::vector<Drone*> drones;
    for (int i = 0; i < count; ++i) {
        Node& n = wave.CreateChild("Drone");
        n.SetLocalPosition({static_cast<float>(i % 40) * 0.2f, static_cast<float>(i / 40) * 0.2f, 0});
        auto& d = n.AddComponent<Drone>();
        d.Begin(i);
        drones.push_back(&d);
    }
    IdleSystem system;
    FrameSystems::Add(system);
    // Warm up: every list reaches its steady size, every loop has turned at least once.
    FrameLoop::RunFrames(120);

    if (!bench::AllocationCounterWorks()) state.SkipWithError("the allocation counter does not count");
    bench::StartCountingAllocations();
    for (auto _ : state) FrameLoop::RunFrame(FrameLoop::kHeadlessStep);
    size_t allocations = bench::StopCountingAllocations();

    long beats = 0, blinks = 0;
    for (Drone* d : drones) {
        beats += d->beats;
        blinks += d->blinks;
    }
    if (beats == 0 || blinks == 0) state.SkipWithError("the sequences or timers did not run");
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["nodes"] = static_cast<double>(count);
    FrameSystems::Remove(system);
    scene.reset();
    Resets::All();
    Log::SetStderr(stderrWas);
}
BENCHMARK(BM_EngineFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
