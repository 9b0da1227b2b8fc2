// The enemy director over a long session. Every attack tick leaves one more dive tick behind and dive ticks
// only ever replace themselves, so the pending dive ticks grow for as long as the director lives. This plays
// the real scene: level 1 with its first formation in place, the game at normal speed, the ship kept out of
// the fight (not released, so it neither fires nor is hit) so that the formation stays; then it times one
// frame after the given minutes of play and reports how many dive ticks are pending.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/GameRun.h"
#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"
#include "game/scene/GameScene.h"

namespace {

class Session {
  public:
    // Straight into gameplay at `level`, after `idleSeconds` on the home screen.
    explicit Session(int level = 1, double idleSeconds = 0) {
        engine::FrameLoop::RunFrames(10 + static_cast<int>(idleSeconds * 60));
        game::GameManager::Instance->isEndless = true;
        game::GameManager::Instance->level = level;
        game::GameManager::Instance->ChangeState(game::Scene::GAMEPLAY);
    }

    // One frame of play at normal speed with the ship held back.
    void Frame() {
        if (game::GamePlayManager::state == game::StateGame::PLAY) game::PlayerController::isDie = true;
        engine::Time::SetTimeScale(1);
        engine::FrameLoop::RunFrame();
    }
    void Play(double seconds) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) Frame();
    }

  private:
    bench::GameRun game_;
};

void BM_FrameAfterMinutesOfPlay(benchmark::State& state) {
    const double minutes = static_cast<double>(state.range(0));
    Session session;
    session.Play(minutes * 60);
    const game::EnemyManager* director = game::EnemyManager::Instance;
    if (!director || director->CountActiveEnemies() == 0) {
        state.SkipWithError("no formation in play");
        return;
    }
    for (auto _ : state) session.Frame();
    state.counters["pendingDiveTicks"] = director->PendingDiveTicks();
    state.counters["timers"] = engine::Timers::TotalPending();
    state.counters["enemies"] = director->CountActiveEnemies();
}
BENCHMARK(BM_FrameAfterMinutesOfPlay)->Arg(1)->Arg(30)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// How hard a level presses the ship: the dives set off in the first minute of a level, after the given
// minutes spent on the home screen since the program started. The ship fights as a steady player would: its
// weapon raised, sweeping under the formation, and kept shielded so that the minute is always played out.
void BM_DivesPerMinute(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const double idle = static_cast<double>(state.range(1));
    int dives = 0, pending = 0;
    for (auto _ : state) {
        Session session(level, idle * 60);
        game::EnemyManager* director = game::EnemyManager::Instance;
        game::PlayerController* ship = game::PlayerController::Instance;
        if (!director || !ship) {
            state.SkipWithError("no director or ship");
            return;
        }
        for (int i = 0; i < 5; ++i)
            game::EventDispatcher::Instance().PostEvent(game::EventID::Bullet, game::TypeBullet::BulletAll);
        const int before = director->dives;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            if (ship->goSafe) ship->goSafe->SetActive(true);
            const float x = 2.5f * std::sin(static_cast<float>(frame) / 90.0f);
            engine::Tweens::Kill(ship->node());
            ship->node().SetPosition({x, -4, 0});
            engine::Time::SetTimeScale(1);
            engine::FrameLoop::RunFrame();
        }
        dives = director->dives - before;
        pending = director->PendingDiveTicks();
    }
    state.counters["divesPerMinute"] = dives;
    state.counters["pendingDiveTicks"] = pending;
}
BENCHMARK(BM_DivesPerMinute)
    ->Args({4, 0})
    ->Args({4, 6})
    ->Args({10, 0})
    ->Args({10, 6})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
