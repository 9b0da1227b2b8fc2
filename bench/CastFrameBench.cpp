// A frame of the whole game with the special opponents at their busiest: eight meteors crossing, four homing
// missiles in the air and the pet drone firing beside the ship, kept at those numbers for the whole run (a
// meteor or missile that ends is replaced at once, by reuse). The ship stays shielded so that the run is
// never cut short. Reports the frame time and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/AllocCount.h"
#include "bench/GameRun.h"
#include "bench/Specials.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/PlayerController.h"

namespace {

class CastStorm {
  public:
    // Which of the three to keep up: 1 meteors, 2 missiles, 4 the pet.
    explicit CastStorm(int mask) : loader_(Enter()), specials_(*loader_, mask) {}

    void Frame() {
        game::PlayerController& ship = *game::PlayerController::Instance;
        ship.goSafe->SetActive(true);
        engine::Time::SetTimeScale(1);
        specials_.Keep();
        engine::FrameLoop::RunFrame(engine::FrameLoop::kHeadlessStep);
    }
    const bench::Specials& specials() const { return specials_; }

  private:
    // Into gameplay without a level: the storm is set up by hand.
    static game::LoadMap* Enter() {
        engine::FrameLoop::RunFrames(1);
        game::GameManager& gm = *game::GameManager::Instance;
        game::LoadMap* loader = gm.loadManager->loadMap;
        gm.loadManager->loadMap = nullptr;
        gm.ChangeState(game::Scene::GAMEPLAY);
        engine::FrameLoop::RunFrames(300);
        game::GamePlayManager::state = game::StateGame::PLAY;
        game::PlayerController& ship = *game::PlayerController::Instance;
        ship.OnPointerPress(ship.node().position().xy());
        ship.node().SetPosition({0, -4, 0});
        return loader;
    }

    bench::GameRun game_;  // built first, taken down last
    game::LoadMap* loader_;
    bench::Specials specials_;
};

void BM_SpecialsFrame(benchmark::State& state) {
    const int mask = static_cast<int>(state.range(0));
    CastStorm storm(mask);
    // Warm up: every pool reaches its steady size (meteors, missiles and pet shots are reused from here on).
    for (int i = 0; i < 600; ++i) storm.Frame();
    if (!storm.specials().Up()) {
        state.SkipWithError("the storm is not up");
        return;
    }
    if (!bench::AllocationCounterWorks()) state.SkipWithError("the allocation counter does not count");
    bench::StartCountingAllocations();
    for (auto _ : state) storm.Frame();
    const size_t allocations = bench::StopCountingAllocations();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["meteors"] = storm.specials().Meteors();
    state.counters["missiles"] = storm.specials().Missiles();
    state.counters["petShots"] = storm.specials().PetShots();
}
// 7: all three at once; 1, 2, 4: meteors, missiles or the pet alone; 0: the empty field around them.
BENCHMARK(BM_SpecialsFrame)
    ->Arg(7)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
