#include "game/bosses/BossCore.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"

namespace game {

namespace {

std::vector<BossCore*>& AllBosses() {
    static std::vector<BossCore*> all;
    return all;
}

constexpr TypeBullet kWeaponDraw[] = {TypeBullet::Bullet1,   TypeBullet::Bullet2, TypeBullet::Bullet3,
                                      TypeBullet::BulletAll, TypeBullet::Power,   TypeBullet::BulletLaser,
                                      TypeBullet::Bullet4};

}  // namespace

BossCore::BossCore(const BossCore& o)
    : engine::Component(o),
      HitReceiver(o),
      BossInitReceiver(o),
      MoveDoneReceiver(o),
      Health(o.Health),
      MaxHealth(o.MaxHealth),
      Eff(o.Eff),
      spriteHealth(o.spriteHealth),
      coll(o.coll),
      typeBoss(o.typeBoss) {}

void BossCore::OnCreate() {
    AllBosses().push_back(this);
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this,
                                                 [this](const Payload&) { Extensions::HideObject(node()); });
}

void BossCore::OnDeactivate() {
    engine::Timers::CancelAll(*this);
    engine::Tweens::Kill(node());
}

void BossCore::OnDestroy() {
    auto& all = AllBosses();
    std::erase(all, this);
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Disable, this);
}

BossCore* BossCore::Live() {
    for (auto it = AllBosses().rbegin(); it != AllBosses().rend(); ++it)
        if ((*it)->node().activeInHierarchy()) return *it;
    return nullptr;
}

int BossCore::CountLive() {
    int n = 0;
    for (const BossCore* b : AllBosses()) n += b->node().activeInHierarchy();
    return n;
}

void BossCore::Init() {
    if (coll) coll->SetEnabled(true);
    isDie = false;
}

void BossCore::SetBar(float ratio) {
    if (spriteHealth) spriteHealth->SetLocalScale({ratio, 1, 1});
}

void BossCore::Play(int sound) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(sound);
}

bool BossCore::TakeDamage(float prDame) {
    if (isDie) return false;
    Play(SoundManager::kBossHit);
    Health = std::max(0.0f, Health - prDame);
    SetBar(Ratio());
    return true;
}

void BossCore::DropWeapon(int kinds) {
    EnemyManager* director = EnemyManager::Instance;
    if (!director) return;
    Item* pickup = director->InstanceItem({TypeItem::BonusBullet});
    if (!pickup) return;
    const int k = engine::Random::RangeInclusive(0, kinds - 1);
    pickup->Init(node().position(), kWeaponDraw[k]);
}

void BossCore::EffHit(int prId) {
    DropWeapon(7);
    id = prId;
}

std::string_view BossCore::HealthBand(int kinds) {
    const float r = Ratio();
    if (r > 0.6f) return "animation";
    const int band = r > 0.3f ? 0 : (r > 0.1f ? 1 : 2);
    if (id == band - 1) {
        DropWeapon(kinds);
        id = band;
    }
    static constexpr std::string_view kNames[] = {"60%", "30%", "10%"};
    return kNames[band];
}

void BossCore::Die(std::span<const TypeItem> shower) {
    Health = 0;
    isDie = true;
    if (coll) coll->SetEnabled(false);
    if (GamePlay::Instance) GamePlay::Instance->DisableItemEnemy();
    if (GamePlayManager::Instance) GamePlayManager::Instance->ChangeState(StateGame::NEXTLEVEL);
    if (EnemyManager* director = EnemyManager::Instance) {
        const int n = engine::Random::RangeInclusive(30, 44);
        const engine::Vec3 at = node().position();
        for (int i = 0; i < n; ++i) {
            Item* pickup = director->InstanceItem(shower);
            if (!pickup) continue;
            pickup->Init(
                at + engine::Vec3{engine::Random::Range(-0.3f, 0.3f), engine::Random::Range(-0.3f, 0.3f), 0},
                TypeBullet::Bullet1);
        }
    }
    if (GameManager::Instance) {
        GameManager::Instance->StartSequence(SetDie());
    } else {
        StartSequence(SetDie());
    }
}

void BossCore::FamilyHit(float prDame, std::span<const TypeItem> shower) {
    if (isDie) return;
    if (prDame == 15.0f) engine::Log::Message("Bomb explode");
    TakeDamage(prDame);
    if (Health <= 0) Die(shower);
}

engine::Sequence BossCore::SetDie() {
    Play(SoundManager::kBossDie);
    BeforeDeathEffect();
    if (Eff) {
        Eff->node().SetActive(true);
        Eff->Play();
    }
    co_await engine::Wait(2);
    LoadMap::isDone = true;
    node().SetActive(false);
}

void BossCore::MoveTo(float x, float y, float duration, float delay, std::function<void()> done) {
    engine::Tweens::Move(node(), {x, y, 0}, duration).SetDelay(delay).OnComplete(std::move(done));
}

}  // namespace game
