#pragma once
// The whole game as the executable builds it, for the benchmarks: engine services reset, preferences in
// memory, the real assets, silent and headless, physics and input in the frame loop, the scene "Game" loaded.
// `setUp` runs just before the scene is built (preferences, the seed, what the command line would set).
// Everything goes again with the object.
#include <functional>
#include <memory>

#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Ui.h"
#include "game/scene/GameScene.h"

namespace bench {

class GameRun {
  public:
    explicit GameRun(const std::function<void()>& setUp = {}) {
        engine::Log::SetStderr(false);
        engine::Resets::All();
        engine::Random::Seed(7);
        engine::Prefs::OpenInMemory();
        engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        engine::Audio::SetSilent(true);
        engine::Platform::SetHeadless(true);
        scene_ = std::make_unique<engine::Scene>();
        engine::FrameSystems::Add(physics_);
        engine::FrameSystems::Add(input_);
        game::RegisterScenes();
        if (setUp) setUp();
        scene_->LoadNow("Game");
    }
    ~GameRun() {
        engine::FrameSystems::Remove(input_);
        engine::FrameSystems::Remove(physics_);
        scene_.reset();
        engine::Resets::All();
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

  private:
    std::unique_ptr<engine::Scene> scene_;
    engine::PhysicsSystem physics_;
    engine::InputSystem input_;
};

}  // namespace bench
