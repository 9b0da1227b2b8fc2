#pragma once
// A small play field for the enemy tests: the enemy director with its pickup templates, the enemy templates
// and the death effects exactly as the composition root builds them, on a formation root with the session,
// the sound manager, a loading screen that can be shown or hidden, the floor, physics in the frame loop and a
// stand-in for the ship (a "Player" collider that counts the hits it is sent).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Messages.h"
#include "engine/flow/Timers.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EffectPool.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {

// Takes the ship's parameterless OnHit like the real ship does, and only counts it.
class ShipStandIn : public engine::Behaviour<ShipStandIn>, public ShipHitReceiver {
  public:
    int hits = 0;
    void OnHit() override { ++hits; }
};

class EnemyFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        physics_ = std::make_unique<engine::PhysicsSystem>();
        engine::FrameSystems::Add(*physics_);
        engine::Scene& s = scene();
        s.BeginBuild();
        ctx_ = std::make_unique<GameSceneContext>(GameSceneContext{s});
        ctx_->world = &s.CreateRoot("World");
        ctx_->templates = &s.CreateRoot("Templates");
        ctx_->templates->SetActive(false);
        sound_ = &s.CreateRoot("Sound").AddComponent<SoundManager>();
        sound_->clipEnemyHit = engine::AudioClip::Load("sounds/enemy_hit");
        sound_->clipEnemyDie = engine::AudioClip::Load("sounds/enemy_die");
        sound_->clipBonusBullet = engine::AudioClip::Load("sounds/bonus");
        session_ = &s.CreateRoot("Session").AddComponent<GamePlayManager>();
        loading_ = &s.CreateRoot("Loading").AddComponent<LoadingManager>();
        loading_->node().SetActive(false);
        playfield_ = &s.CreateRoot("Playfield").AddComponent<GamePlay>();
        playfield_->loadingManager = loading_;
        engine::Node& root = ctx_->world->CreateChild("LoadMap");
        root.SetLocalPosition({0, 4, 0});
        loader_ = &root.AddComponent<LoadMap>();
        ctx_->loadMap = loader_;
        BuildEnemies(*ctx_);
        engine::Node& ship = s.CreateRoot("Ship");
        ship.SetTag(tags::kPlayer);
        ship.SetLayer(layers::kPlayer);
        ship.SetPosition({0, -4, 0});
        ship.AddComponent<engine::Body2D>();
        shipCollider_ = &ship.AddComponent<engine::Collider2D>();
        shipCollider_->size = {0.8f, 0.6f};
        ship_ = &ship.AddComponent<ShipStandIn>();
        s.EndBuild();
        director_ = EnemyManager::Instance;
        ASSERT_NE(director_, nullptr);
        PlayerController::isDie = false;
        GamePlayManager::state = StateGame::PLAY;
        LoadMap::idMap = 1;
        LoadMap::countWave = 3;
        LoadMap::currentWave = 1;
        LoadMap::idBoss = -1;
        Frames(1);
    }
    void TearDown() override {
        GameFixture::TearDown();
        physics_.reset();
    }

    // A live enemy of the kind in its grid slot at the formation root's local `slot`, done with its entry.
    Enemy& SpawnEnemy(TypeEnemy type, engine::Vec3 slot, float health = 3, bool inFormation = true) {
        engine::Node& made =
            LoadMap::GetInstance(loader_->node(), *loader_->arrEnemy[static_cast<size_t>(type)]);
        made.SetLocalPosition(slot);
        Enemy& e = *made.GetComponent<Enemy>();
        e.Health = e.MaxHealth = health;
        e.posInit = slot;
        e.isDone = inFormation;
        return e;
    }
    // Hides every pickup and enemy at once (the clearing event reaches pickups only after their first frame).
    void ClearField() {
        for (engine::Node* parent : {&director_->node(), &loader_->node()})
            for (int i = 0; i < parent->childCount(); ++i) parent->child(i).SetActive(false);
    }
    // The active pickups under the director, of one kind.
    int ActiveItems(TypeItem kind) const {
        std::vector<Item*> items;
        director_->node().GetComponentsInChildren(items);
        int n = 0;
        for (Item* i : items) n += i->typeItem == kind;
        return n;
    }
    int ActiveItems() const { return director_->CountActiveItems(); }
    // Enemy sounds playing now, by clip (every enemy sound goes through the manager's enemy channels).
    int EnemySoundsPlaying(const engine::AudioClipRef& clip) const {
        int n = 0;
        for (auto* c : sound_->SoundEnemies) n += c->IsPlaying() && c->clip == clip;
        return n;
    }
    int EnemySoundsPlaying() const {
        int n = 0;
        for (auto* c : sound_->SoundEnemies) n += c->IsPlaying();
        return n;
    }
    // A pickup of the kind from its template, placed and launched as the director would.
    Item& Drop(TypeItem kind, engine::Vec3 pos, TypeBullet type = TypeBullet::Bullet1) {
        Item& item = director_->GetPool(kind, *director_->TemplateFor(kind));
        item.Init(pos, type);
        return item;
    }

    std::unique_ptr<GameSceneContext> ctx_;
    std::unique_ptr<engine::PhysicsSystem> physics_;
    SoundManager* sound_ = nullptr;
    GamePlayManager* session_ = nullptr;
    LoadingManager* loading_ = nullptr;
    GamePlay* playfield_ = nullptr;
    LoadMap* loader_ = nullptr;
    EnemyManager* director_ = nullptr;
    ShipStandIn* ship_ = nullptr;
    engine::Collider2D* shipCollider_ = nullptr;
};

}  // namespace game::testing
