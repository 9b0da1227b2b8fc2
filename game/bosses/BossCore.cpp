/*
 * Carries a boss from its entry to its removal. Init arms the collider and hides the bar, MoveTo
 * glides to a point and then runs the callback that drives the derived boss's fight, and the late
 * frame step corrects the position and reveals the bar. Damage goes through TakeDamage, after
 * which the caller must look at Health and call Die itself. Die hands the timed end to a sequence
 * that sets LoadMap::isDone and destroys the node. A static list of bosses serves Live and
 * CountLive.
 */
#include "game/bosses/BossCore.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/flow/Timers.h"
#include "engine/flow/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/Formation.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"

namespace game {

namespace {

// Holds raw pointers in order of creation: OnCreate adds one and OnDestroy must remove it, or Live
// would read a destroyed boss.
std::vector<BossCore*>& AllBosses() {
    static std::vector<BossCore*> all;
    return all;
}

constexpr engine::Color kHitTint{1.0f, 0.6f, 0.52f, 1.0f};
constexpr float kHitTintSeconds = 0.07f;
constexpr float kHitTintEvery = 0.14f;

constexpr TypeBullet kWeaponDraw[] = {TypeBullet::Bullet1,   TypeBullet::Bullet2, TypeBullet::Bullet3,
                                      TypeBullet::BulletAll, TypeBullet::Power,   TypeBullet::BulletLaser,
                                      TypeBullet::Bullet4};

}  // namespace

// Copies the template's settings only. The death flag, id, the widest reach and the flash timers
// take their defaults, so a copy starts a fresh fight even from a used boss.
BossCore::BossCore(const BossCore& o)
    : engine::Component(o),
      HitReceiver(o),
      BossInitReceiver(o),
      MoveDoneReceiver(o),
      Health(o.Health),
      MaxHealth(o.MaxHealth),
      Eff(o.Eff),
      spriteHealth(o.spriteHealth),
      healthFrame(o.healthFrame),
      barReach(o.barReach),
      coll(o.coll),
      typeBoss(o.typeBoss),
      skeAni(o.skeAni) {}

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

// Searches from the newest, so when two bosses are active the one created last wins.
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
    ShowBar(false);
}

void BossCore::ShowBar(bool show) {
    barShown_ = show;
    if (spriteHealth) spriteHealth->SetActive(show);
    if (healthFrame) healthFrame->SetActive(show);
}

void BossCore::SetBar(float ratio) {
    if (spriteHealth) spriteHealth->SetLocalScale({ratio, 1, 1});
}

void BossCore::Play(int sound) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(sound);
}

void BossCore::PlayAttack() {
    if (!skeAni || !skeAni->HasAnimation("attack")) return;
    skeAni->Play("attack", false);
    skeAni->Queue("idle", true);
}

// A tint lasts 0.07 s and the next may start after 0.14 s, so under steady fire the boss is tinted
// about half the time.
void BossCore::Flash() {
    if (!skeAni || flashPause_ > 0) return;
    skeAni->SetColor(kHitTint);
    flashLeft_ = kHitTintSeconds;
    flashPause_ = kHitTintEvery;
}

float BossCore::ReachNow() const {
    float reach = 0;
    if (skeAni) {
        // Part positions count from the skeleton's node, which may stand beside the boss's node;
        // the offset makes the reach count from the boss.
        const float offset = skeAni->node().position().x - node().position().x;
        for (const engine::SpritePart& p : skeAni->Parts()) {
            // Half the width of the upright box around a turned part. A part of 2 by 4 turned a
            // quarter (a 0, c 1) gives 0.5 x (0 + 4) = 2.
            const float half = 0.5f * (std::fabs(p.a) * p.size.x + std::fabs(p.c) * p.size.y);
            reach = std::max(reach, std::fabs(offset + p.tx) + half);
        }
    } else if (coll) {
        reach = 0.5f * coll->size.x;
    }
    return reach;
}

void BossCore::KeepInside() {
    const float reach = ReachNow();
    reach_ = std::max(reach_, reach);
    // A boss wider than the field gets limit 0 and is held at the centre; a negative limit would
    // hand clamp a reversed range.
    const float limit = std::max(0.0f, kFieldHalfWidth - reach);
    const engine::Vec3 p = node().position();
    if (std::fabs(p.x) > limit) node().SetPosition({std::clamp(p.x, -limit, limit), p.y, p.z});
}

void BossCore::OnLateFrame() {
    KeepInside();
    // Where this frame's tweens left the boss: once the whole bar is below the HUD it shows, and the glides
    // keep it there.
    if (!barShown_ && node().TransformPoint({0, barReach, 0}).y <= BarCeiling()) ShowBar(true);
}

void BossCore::OnFrame() {
    // Returning here relies on the pause being longer than the tint; with a shorter pause the tint
    // would never be cleared.
    if (flashPause_ <= 0) return;
    const float dt = engine::Time::DeltaTime();
    flashPause_ -= dt;
    if (flashLeft_ > 0) {
        flashLeft_ -= dt;
        if (flashLeft_ <= 0 && skeAni) skeAni->SetColor(engine::Color::White());
    }
}

// Returns true for the killing hit as well, and doesn't call Die: callers check Health afterwards.
bool BossCore::TakeDamage(float prDame) {
    if (isDie) return false;
    Play(SoundManager::kBossHit);
    Flash();
    Health = std::max(0.0f, Health - prDame);
    SetBar(Ratio());
    return true;
}

// `kinds` must be 1 to 7, the length of kWeaponDraw, as it bounds the index drawn below.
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
    // With id -1, a fall to 0.5 gives band 0, drops a weapon and sets id 0. A fall from there to
    // 0.05 gives band 2, which needs id 1, so nothing drops.
    if (id == band - 1) {
        DropWeapon(kinds);
        id = band;
    }
    static constexpr std::string_view kNames[] = {"60%", "30%", "10%"};
    return kNames[band];
}

void BossCore::Die(std::span<const TypeItem> shower) {
    Health = 0;
    // Set before the rest, so further hits are ignored and the shower and the win happen once.
    isDie = true;
    if (coll) coll->SetEnabled(false);
    if (GamePlay::Instance) GamePlay::Instance->DisableItemEnemy();
    if (GamePlayManager::Instance) GamePlayManager::Instance->ChangeState(StateGame::NEXTLEVEL);
    if (EnemyManager* director = EnemyManager::Instance) {
        const int n = engine::Random::RangeInclusive(30, 44);
        const engine::Vec3 at = node().position();
        for (int i = 0; i < n; ++i) {
            Item* pickup = director->InstanceItem(shower);
            // A pickup that can't be had costs only itself; the loop still tries the others.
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

// Runs in two halves around the wait. The first may use the boss; the second must not touch its
// members, as the boss may be gone, and works only with a static flag and a handle.
engine::Sequence BossCore::SetDie() {
    Play(SoundManager::kBossDie);
    BeforeDeathEffect();
    if (Eff) {
        Eff->node().SetActive(true);
        Eff->Play();
    }
    // The boss is gone once the burst has played: endless play meets a boss every few levels, and each
    // hidden one would keep its skeleton, its patterns and its burst for the rest of the run. A clearing
    // during the wait may have destroyed it already (the next boss wave sweeps a cleared one).
    const engine::Handle<engine::Node> self = node();
    co_await engine::Wait(2);
    // Set even when the boss has already been destroyed, so the flag doesn't depend on its node.
    LoadMap::isDone = true;
    if (engine::Node* n = self.get()) n->Destroy();
}

float BossCore::BarCeiling() {
    constexpr float kBarGap = 0.06f;  // a line of sky between the bar and the HUD
    return GamePlayManager::kHudBottom * engine::Canvas::kWorldPerUnit - kBarGap;
}

// With a ceiling of 4, a barReach of 1.5 and a bob of 0.3, the glide may end no higher than 2.2.
float BossCore::GlideTop() const {
    return BarCeiling() - barReach - BobHeight();
}

// Uses the wider of the widest reach so far and the present one, so that a pose narrow at this
// moment doesn't pick a stop too near the side. `done` hangs on the tween: when OnDeactivate kills
// the glide, the fight's next step doesn't follow.
void BossCore::MoveTo(float x, float y, float duration, float delay, std::function<void()> done) {
    const float limit = std::max(0.0f, kFieldHalfWidth - std::max(reach_, ReachNow()));
    x = std::clamp(x, -limit, limit);
    y = std::min(y, GlideTop());
    engine::Tweens::Move(node(), {x, y, 0}, duration).SetDelay(delay).OnComplete(std::move(done));
}

}  // namespace game
