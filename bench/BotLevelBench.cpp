// A level as the balance plays it: the autopilot from the start of level 15 (a boss level the balance clears
// in about three minutes of play) to its level-complete panel, headless, with the seed of the balance's first
// run and the upgrades a player has bought by then. One iteration is the whole level; the scene is built
// outside the timing. `frame` is the time of one frame of play (logic, physics and the autopilot's look; a
// headless run draws nothing), `per3min` what three minutes of play take at that rate, `allocs_per_frame` the
// heap allocations of a frame of play (spawns, shots and the autopilot's look alike).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "bench/AllocCount.h"
#include "bench/GameRun.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefStore.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/PanelComplete.h"

namespace {

constexpr int64_t kLimitFrames = 600 * 60;  // the balance's ten minutes

bool Complete() {
    const game::GamePlayManager* gpm = game::GamePlayManager::Instance;
    return gpm && gpm->panelComplete && gpm->panelComplete->node().activeInHierarchy();
}

void BM_BotLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    if (!bench::AllocationCounterWorks()) {
        state.SkipWithError("the allocation counter does not count");
        return;
    }
    int64_t frames = 0, won = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bench::GameRun> run;
        run.emplace([level] {
            engine::Random::Seed(1);
            engine::Prefs::SetInt(game::prefkeys::kPower, std::min(10, 1 + (level - 1) / 3));
            engine::Prefs::SetInt(game::prefkeys::kMaxPower, std::min(5, (level - 1) / 6));
            game::GameManager::startLevel = level;
            game::Bot::enabled = true;
            game::Bot::ResetStats();
        });
        state.ResumeTiming();
        int64_t n = 0;
        while (n < kLimitFrames && !Complete()) {
            bench::StartCountingAllocations();
            engine::FrameLoop::RunFrame();
            allocations += bench::StopCountingAllocations();
            ++n;
        }
        state.PauseTiming();
        frames += n;
        won += Complete() ? 1 : 0;
        run.reset();
        game::Bot::enabled = false;
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / iterations;
    state.counters["won"] = static_cast<double>(won) / iterations;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per3min"] = benchmark::Counter(static_cast<double>(frames) / (180.0 * 60.0),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BotLevel)->Arg(15)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
