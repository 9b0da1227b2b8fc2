#pragma once
// A fresh game for each test: engine services reset, a new scene, the real assets, preferences in memory and
// every static slot of the game back to its start value. BuildGame() builds the scene "Game" as the
// executable does; HomeFixture starts each test on its home screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/GameManager.h"
#include "game/scene/GameScene.h"

namespace game::testing {

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Resets::All();
        engine::Random::Seed(7);
        engine::Prefs::OpenInMemory();
        engine::Assets::SetRoots({STARFLOCK_ASSETS_DIR, STARFLOCK_GENERATED_DIR});
        engine::Audio::SetSilent(true);
        engine::Audio::SetListenerVolume(1);
        engine::Platform::SetHeadless(true);
        engine::Platform::SetEditor(false);
        scene_ = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        if (inputAdded_) engine::FrameSystems::Remove(input_);
        if (physics_) engine::FrameSystems::Remove(*physics_);
        scene_.reset();
        physics_.reset();
        engine::Resets::All();
        engine::Log::SetStderr(true);
    }
    // Builds the scene "Game" with physics and input in the frame loop, as the executable does.
    void BuildGame() {
        physics_ = std::make_unique<engine::PhysicsSystem>();
        engine::FrameSystems::Add(*physics_);
        engine::FrameSystems::Add(input_);
        inputAdded_ = true;
        RegisterScenes();
        scene_->LoadNow("Game");
    }
    void Frames(int n) { engine::FrameLoop::RunFrames(n); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    engine::Scene& scene() { return *scene_; }

  private:
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<engine::PhysicsSystem> physics_;
    engine::InputSystem input_;
    bool inputAdded_ = false;
};

// The whole scene "Game" built and on its home screen, its first two frames run.
class HomeFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        BuildGame();
        Frames(2);
    }
    GameManager& gm() { return *GameManager::Instance; }
};

}  // namespace game::testing
