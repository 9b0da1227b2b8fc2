/*
 * Runs the first boss as a loop of glides and bursts: MoveDone fires a burst and sets a timer for
 * Move, Move glides and ends in Attack, and Attack fires again and sets the same timer. A burst is
 * a tween on the boss's own height that calls Shot at each step. Hits run beside this loop and end
 * it through Die.
 */
#include "game/bosses/Boss1.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/flow/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/LoadingManager.h"

namespace game {

namespace {
constexpr TypeItem kShower[] = {TypeItem::Gold, TypeItem::Silver, TypeItem::DuiGa, TypeItem::ThitGa1,
                                TypeItem::ThitGa2};

bool LoadingShown() {
    const GameManager* gm = GameManager::Instance;
    return gm && gm->loadManager && gm->loadManager->node().activeInHierarchy();
}
}  // namespace

void Boss1::OnCreate() {
    Boss::OnCreate();
    CallbackEvent.Add([](std::string_view anim, std::string_view event) {
        engine::Log::Message(std::string(anim) + "/" + std::string(event));
    });
}

// Runs after the base's Init, which leaves health alone, so the fight starts at 1500 whatever the
// constructor or the template held.
void Boss1::Init() {
    BossCore::Init();
    Health = 1500;
    MaxHealth = 1500;
}

void Boss1::MoveDone() {
    ShotControl(0);
    SetBar(1);
    Invoke("Move", static_cast<float>(engine::Random::RangeInclusive(0, 4)), [this] { Move(); });
}

void Boss1::Move() {
    const float x = engine::Random::Range(-2.5f, 2.5f);
    const float y = engine::Random::Range(-1.0f, 3.5f);
    MoveTo(x, y, engine::Random::Range(3.0f, 3.5f), 1, [this] { Attack(); });
}

void Boss1::Attack() {
    if (!Alive()) return;
    ShotControl(0);
    // The shortest wait, 3 s, outlasts the burst's 9 x 0.2 = 1.8 s, so the glide starts after the
    // bobbing.
    Invoke("Move", engine::Random::Range(3.0f, 4.0f), [this] { Move(); });
}

// Boss one has one burst: nine bobs of 0.2 s, an egg at the end of each.
void Boss1::ShotControl(int /*index*/) {
    if (Alive()) {
        Play(SoundManager::kBossShot);
        PlayAttack();
    }
    const float y = node().localPosition().y;
    engine::Tweens::LocalMoveY(node(), y + kBob, 0.2f)
        .SetLoops(9, engine::LoopType::Yoyo)
        .OnStepComplete([this] { Shot(); });
}

void Boss1::Shot() {
    // Checked at each egg, since the boss can die or the loading screen can appear in the middle
    // of a burst.
    if (!Alive() || LoadingShown()) return;
    if (EnemyManager* director = EnemyManager::Instance) {
        const engine::Vec3 jitter{engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(-0.5f, 0.5f), 0};
        if (director->InstanceBulletBoss1(node().position() + jitter)) ++eggs_;
    }
}

void Boss1::OnHit(float prDame) {
    if (!TakeDamage(prDame)) return;
    // Bands start at 900 of 1500. This comes before Die, so a killing hit can still drop the last
    // band's weapon when id is 1.
    if (Ratio() <= 0.6f) HealthBand(5);
    if (Health <= 0) Die(kShower);
}

}  // namespace game
