// The densest boss fight: boss seven firing its attack pattern without a pause, the ship at weapon level 12,
// 40 enemies in the formation and 60 pickups in the field, and the special opponents at their busiest (eight
// meteors, four homing missiles, the pet drone firing), in the real scene. BM_StormFrame times one frame
// of logic and physics (no drawing) and counts the heap allocations of the timed frames; BM_StormFrameDraw
// times drawing that frame at 540x960.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "bench/AllocCount.h"
#include "bench/GameSession.h"
#include "bench/Specials.h"
#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/extras/ShotPattern.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/bosses/Boss7.h"
#include "game/core/GameManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"
#include "game/scene/GameScene.h"

namespace {

constexpr int kStormEnemies = 40;
constexpr int kPickups = 60;

class Storm {
  public:
    Storm() : game_(10, false) {}

    // Into the level, then the storm set up by hand: the boss, the formation, the pickups, the weapon.
    bool Set() {
        for (int i = 0; i < 600 && game::PlayerController::isDie; ++i) engine::FrameLoop::RunFrame();
        auto* gm = game::GameManager::Instance.get();
        if (!gm || !gm->loadManager || !gm->loadManager->loadMap || game::PlayerController::isDie)
            return false;
        game::LoadMap& loader = *gm->loadManager->loadMap;
        loader.StopAllSequences();  // the level's own waves stay out of the measurement
        for (int i = 0; i < loader.node().childCount(); ++i) loader.node().child(i).SetActive(false);
        session_ = game::GamePlayManager::Instance;
        session_->SetBullet(11);
        game::PlayerController::Instance->SetBullet();

        engine::Node& b = engine::Node::Instantiate(*loader.arrBoss[6], nullptr);
        b.SetActive(true);
        boss_ = b.GetComponent<game::Boss7>();
        boss_->Init();
        boss_->Health = boss_->MaxHealth = 1e12f;
        b.SetParent(&loader.node());
        b.SetPosition({0, 2.5f, 0});
        for (int i = 0; i < kStormEnemies; ++i) {
            engine::Node& e = game::LoadMap::GetInstance(loader.node(), *loader.arrEnemy[0]);
            e.SetLocalPosition(
                {-3.0f + 0.75f * static_cast<float>(i % 8), 5.2f - 0.6f * static_cast<float>(i / 8), 0});
        }
        director_ = game::EnemyManager::Instance;
        formation_ = &loader.node();
        specials_.emplace(
            loader, bench::Specials::kMeteorMask | bench::Specials::kMissileMask | bench::Specials::kPetMask);
        Frame();
        return true;
    }

    // What keeps the storm up between frames: the attack refired, the pickups topped up, the ship shielded.
    void Feed() {
        engine::Time::SetTimeScale(1);
        game::PlayerController::isDie = false;
        if (auto* ship = game::PlayerController::Instance.get(); ship && ship->goSafe)
            ship->goSafe->SetActive(true);
        specials_->Keep();
        engine::ShotPattern& attack = *boss_->lsShotList[1];
        if (!attack.IsShooting()) attack.Shoot();
        // The formation takes every hit and stands.
        enemies_.clear();
        formation_->GetComponentsInChildren(enemies_);
        for (game::Enemy* e : enemies_) e->Health = e->MaxHealth = 1e12f;
        for (int n = director_->CountActiveItems(); n < kPickups; ++n) {
            game::Item& item =
                director_->GetPool(game::TypeItem::Gold, *director_->TemplateFor(game::TypeItem::Gold));
            item.Init({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-2.0f, 5.0f), 0},
                      game::TypeBullet::Bullet1);
        }
    }
    void Frame() {
        Feed();
        engine::FrameLoop::RunFrame();
    }

    int Shots() const { return engine::ShotPool::LiveCountAll(); }
    int Enemies() const { return director_->CountActiveEnemies(); }
    int Pickups() const { return director_->CountActiveItems(); }
    int Weapon() const { return session_->bullet; }
    const bench::Specials& specials() const { return *specials_; }

  private:
    bench::GameSession game_;
    game::Boss7* boss_ = nullptr;
    game::EnemyManager* director_ = nullptr;
    std::vector<game::Enemy*> enemies_;
    engine::Node* formation_ = nullptr;
    game::GamePlayManager* session_ = nullptr;
    std::optional<bench::Specials> specials_;
};

void Report(benchmark::State& state, const Storm& storm) {
    state.counters["bossShots"] = storm.Shots();
    state.counters["enemies"] = storm.Enemies();
    state.counters["pickups"] = storm.Pickups();
    state.counters["weapon"] = storm.Weapon();
    state.counters["meteors"] = storm.specials().Meteors();
    state.counters["missiles"] = storm.specials().Missiles();
    state.counters["petShots"] = storm.specials().PetShots();
}

void BM_StormFrame(benchmark::State& state) {
    Storm storm;
    if (!storm.Set()) {
        state.SkipWithError("the level did not start");
        return;
    }
    // Warm-up: every pool and list at its working size (the enemy sounds take their channels made up front,
    // and the drops grow to the most that ever overlapped, which takes a while to reach).
    for (int i = 0; i < 6000; ++i) storm.Frame();
    if (!bench::AllocationCounterWorks()) {
        state.SkipWithError("the allocation counter does not count");
        return;
    }
    std::size_t frames = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        storm.Feed();
        state.ResumeTiming();
        bench::StartCountingAllocations();
        engine::FrameLoop::RunFrame();
        allocations += bench::StopCountingAllocations();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    Report(state, storm);
}
BENCHMARK(BM_StormFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_StormFrameDraw(benchmark::State& state) {
    Storm storm;
    if (!storm.Set()) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (int i = 0; i < 300; ++i) storm.Frame();
    engine::Renderer::SetOffscreenSize(540, 960);
    engine::Renderer::RenderOffscreen();  // rasterises the pictures once
    for (auto _ : state) {
        engine::Renderer::RenderOffscreen();
        benchmark::ClobberMemory();
    }
    Report(state, storm);
    engine::Renderer::Shutdown();
}
BENCHMARK(BM_StormFrameDraw)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
