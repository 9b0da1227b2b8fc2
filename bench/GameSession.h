#pragma once
// The real scene "Game" for a benchmark, as the executable builds it (headless, silent, preferences in
// memory), entered into gameplay at a level. The services are reset before and after.
#include <memory>

#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/core/GameManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/Statics.h"

namespace bench {

class GameSession {
  public:
    GameSession(int level, bool endless) {
        engine::Log::SetStderr(false);
        engine::FrameLoop::ResetServices();
        engine::Random::Seed(7);
        engine::Prefs::OpenInMemory();
        engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        engine::Audio::SetSilent(true);
        engine::Platform::SetHeadless(true);
        engine::Input::Reset();
        engine::UiRouter::Reset();
        game::ResetGameStatics();
        scene_ = std::make_unique<engine::Scene>();
        engine::FrameLoop::AddSystem(physics_);
        engine::FrameLoop::AddSystem(input_);
        game::RegisterScenes();
        scene_->LoadNow("Game");
        engine::FrameLoop::RunFrames(10);
        game::GameManager::Instance->isEndless = endless;
        game::GameManager::Instance->level = level;
        game::GameManager::Instance->ChangeState(game::Scene::GAMEPLAY);
    }
    ~GameSession() {
        engine::FrameLoop::RemoveSystem(input_);
        engine::FrameLoop::RemoveSystem(physics_);
        scene_.reset();
        game::ResetGameStatics();
        engine::FrameLoop::ResetServices();
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

  private:
    std::unique_ptr<engine::Scene> scene_;
    engine::PhysicsSystem physics_;
    engine::InputSystem input_;
};

}  // namespace bench
