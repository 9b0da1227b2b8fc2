#pragma once
// The whole game built as the executable builds it and entered into gameplay without a level running, so that
// a test places its own targets: the ship is released, the session plays at normal speed and the field is
// empty. Targets are stand-ins shaped like the game's enemies (the hit handler on a parent, colliders on
// children tagged "Enemy") that record every hit they are sent.
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/player/BulletManager.h"
#include "game/player/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

// Records the damage of every OnHit(float) it receives.
class HitProbe : public engine::Behaviour<HitProbe>, public HitReceiver {
  public:
    std::vector<float> hits;
    void OnHit(float prDame) override { hits.push_back(prDame); }
    float Total() const {
        float t = 0;
        for (float h : hits) t += h;
        return t;
    }
};

class PlayerFixture : public GameFixture {
  protected:
    static constexpr int kLoadingFrames = 261;

    void SetUp() override {
        GameFixture::SetUp();
        // Ads answer at once, as in the desktop editor: these tests are about the game; the ad paths have
        // theirs.
        engine::Platform::SetEditor(true);
        engine::Prefs::SetInt("power", 1);  // valuePower[1] = 1: damage arguments as they stand
        BuildGame();
        Frames(1);
        gm().loadManager->loadMap = nullptr;  // no level: the tests place their own targets
        gm().ChangeState(Scene::GAMEPLAY);
        Frames(kLoadingFrames);
        GamePlayManager::state = StateGame::PLAY;
        ASSERT_FALSE(PlayerController::isDie);
        // The game started in slow motion with the ship still gliding in: a finger on the ship takes it over
        // and plays at normal speed, so that game seconds are real seconds.
        ship().OnPointerPress(ship().node().position().xy());
        ship().node().SetPosition({0, -4, 0});
        ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    }

    // The power multiplier the tests want, through a configuration of their own.
    void UsePowerTable(std::vector<float> values, int power) {
        config_ = std::make_unique<GameConfig>(GameConfig::Fallback());
        config_->dataGame.valuePower = std::move(values);
        gm().config = config_.get();
        engine::Prefs::SetInt("power", power);
    }

    // Lets the shield run out (1 s, the loading screen is already gone, 4 s more).
    void DropShield() {
        Seconds(5.1f);
        ASSERT_FALSE(ship().goSafe->activeSelf());
    }

    // A target at `at` with one box collider per offset, each on a child tagged "Enemy" on the enemy layer;
    // the target's own node has the hand-moved body, as the game's enemies do.
    HitProbe& Target(engine::Vec3 at, std::vector<engine::Vec2> colliders = {{0, 0}},
                     engine::Vec2 size = {0.6f, 0.5f}, bool solid = true) {
        engine::Node& n = scene().CreateRoot("Target");
        n.SetLayer(layers::kEnemy);
        n.SetPosition(at);
        auto& body = n.AddComponent<engine::Body2D>();
        body.type = engine::BodyType::Dynamic;
        body.driven = true;
        HitProbe& probe = n.AddComponent<HitProbe>();
        for (engine::Vec2 off : colliders) {
            engine::Node& part = n.CreateChild("Body");
            part.SetTag(tags::kEnemy);
            part.SetLayer(layers::kEnemy);
            part.SetLocalPosition(engine::Vec3(off));
            auto& c = part.AddComponent<engine::Collider2D>();
            c.size = size;
            c.isTrigger = !solid;
        }
        return probe;
    }

    // The first finger, in world units, through the same queue the window feeds.
    static engine::Vec2 Screen(engine::Vec2 world) {
        return engine::Camera::Main()->WorldToScreen(engine::Vec3(world));
    }
    void TouchDown(engine::Vec2 world) {
        last_ = Screen(world);
        engine::Input::FeedTouchDown(0, last_);
        Frames(1);
    }
    void TouchMove(engine::Vec2 world) {
        last_ = Screen(world);
        engine::Input::FeedTouchMove(0, last_);
        Frames(1);
    }
    void TouchUp() {
        engine::Input::FeedTouchUp(0, last_);
        Frames(1);
    }

    // No volleys from the fire timer and no projectile in flight: the test fires what it wants.
    void HoldFire() {
        ship().CancelInvoke("FireBullet");
        for (engine::Node* holder : {&manager().node(), manager().trnBullet4Manager})
            for (int i = 0; i < holder->childCount(); ++i) holder->child(i).SetActive(false);
    }

    GameManager& gm() { return *GameManager::Instance; }
    GamePlayManager& session() { return *GamePlayManager::Instance; }
    PlayerController& ship() { return *PlayerController::Instance; }
    BulletManager& manager() { return *BulletManager::Instance; }
    engine::Vec3 shipPos() { return ship().node().position(); }
    engine::Vec3 gunPos() { return ship().arrGun1[0]->position(); }

  private:
    std::unique_ptr<GameConfig> config_;
    engine::Vec2 last_{};
};

}  // namespace game::testing
