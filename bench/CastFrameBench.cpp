// A frame of the whole game with the special opponents at their busiest: eight meteors crossing, four homing
// missiles in the air and the pet drone firing beside the ship, kept at those numbers for the whole run (a
// meteor or missile that ends is replaced at once, by reuse). The ship stays shielded so that the run is
// never cut short. Reports the frame time and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/AllocCount.h"
#include "bench/GameRun.h"
#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/core/GameManager.h"
#include "game/enemies/BulletEnemy12.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/ThienThach.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Pet.h"
#include "game/player/PlayerController.h"
#include "game/scene/GameScene.h"

namespace {

constexpr int kMeteors = 8;
constexpr int kMissiles = 4;

class Storm {
  public:
    // Which of the three to keep up: 1 meteors, 2 missiles, 4 the pet.
    explicit Storm(int mask) : mask_(mask) {
        engine::FrameLoop::RunFrames(1);
        game::GameManager& gm = *game::GameManager::Instance;
        loader_ = gm.loadManager->loadMap;
        gm.loadManager->loadMap = nullptr;  // no level: the storm is set up by hand
        gm.ChangeState(game::Scene::GAMEPLAY);
        engine::FrameLoop::RunFrames(300);
        game::GamePlayManager::state = game::StateGame::PLAY;
        game::PlayerController& ship = *game::PlayerController::Instance;
        ship.OnPointerPress(ship.node().position().xy());
        ship.node().SetPosition({0, -4, 0});
        wave_.idThienThach = 1;
        wave_.Speed = 0.8f;
        game::LoadMap::infoMap = &wave_;
        loader_->goPet->SetActive((mask_ & 4) != 0);
    }
    ~Storm() { game::LoadMap::infoMap = nullptr; }
    Storm(const Storm&) = delete;
    Storm& operator=(const Storm&) = delete;

    void Frame() {
        game::PlayerController& ship = *game::PlayerController::Instance;
        ship.goSafe->SetActive(true);
        engine::Time::SetTimeScale(1);
        if (mask_ & 1) KeepMeteors();
        if (mask_ & 2) KeepMissiles();
        engine::FrameLoop::RunFrame(engine::FrameLoop::kHeadlessStep);
    }
    int Meteors() const {
        int n = 0;
        const engine::Node& root = *game::GamePlay::Instance->trnThienThach;
        for (int i = 0; i < root.childCount(); ++i) n += root.child(i).activeSelf();
        return n;
    }
    int Missiles() const { return game::EnemyManager::Instance->CountFlyingMissiles(); }
    int PetShots() const { return loader_->goPet->GetComponent<game::Pet>()->CountFlying(); }

  private:
    void KeepMeteors() {
        engine::Node& root = *game::GamePlay::Instance->trnThienThach;
        for (int have = Meteors(); have < kMeteors; ++have) {
            const int k = next_++ % 3;
            const engine::Node& tmpl = *loader_->arrThienThach[static_cast<size_t>(11 + k)];
            engine::Node& m = game::LoadMap::GetInstance(root, tmpl);
            m.SetPosition({-3.0f + static_cast<float>(next_ % 7), 7.5f, 0});
            game::InfoEnemy info;
            info.Type = static_cast<game::TypeEnemy>(11 + k);
            info.Health = 1000000;  // they cross the whole screen under fire
            m.GetComponent<game::ThienThach>()->Init(info);
        }
    }
    void KeepMissiles() {
        for (int have = Missiles(); have < kMissiles; ++have)
            game::EnemyManager::Instance->InstanceBullet12({-3.0f + 2.0f * static_cast<float>(have), 6, 0});
    }

    bench::GameRun game_;
    game::LoadMap* loader_ = nullptr;
    game::InfoMap wave_;
    int next_ = 0;
    int mask_ = 7;
};

void BM_SpecialsFrame(benchmark::State& state) {
    const int mask = static_cast<int>(state.range(0));
    Storm storm(mask);
    // Warm up: every pool reaches its steady size (meteors, missiles and pet shots are reused from here on).
    for (int i = 0; i < 600; ++i) storm.Frame();
    if (((mask & 1) && storm.Meteors() != kMeteors) || ((mask & 2) && storm.Missiles() != kMissiles) ||
        ((mask & 4) && storm.PetShots() == 0)) {
        state.SkipWithError("the storm is not up");
        return;
    }
    if (!bench::AllocationCounterWorks()) state.SkipWithError("the allocation counter does not count");
    bench::StartCountingAllocations();
    for (auto _ : state) storm.Frame();
    const size_t allocations = bench::StopCountingAllocations();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["meteors"] = storm.Meteors();
    state.counters["missiles"] = storm.Missiles();
    state.counters["petShots"] = storm.PetShots();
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
