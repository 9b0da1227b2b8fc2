/*
 * Runs the space ship through two lives, each with its own health: Health while it flies, Health2
 * while its wreck falls. InitEnemy resets both and the body, then EnemyMove slides the ship to
 * posInit and starts the Attack2 timer. OnHit drains the first pool; at zero DropDown releases the
 * pilot and hands the body to physics. Draining the second pool ends in DisableSpace2. isInit and
 * isDie carry the stage from one method to the next.
 */
#include "game/enemies/EnemySpace.h"

#include <cmath>

#include "engine/core/Messages.h"
#include "engine/core/Random.h"
#include "engine/flow/Tween.h"
#include "engine/render/SpriteView.h"
#include "game/core/Extensions.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Vec3;

namespace {
constexpr const char* kAttack2 = "Attack2";
// Below these world heights the falling wreck has left the screen.
constexpr float kGoneWatch = -10.0f;
constexpr float kGoneWreck = -8.0f;

engine::SpriteView* BodyView(engine::Body2D* body) {
    return body ? body->node().GetComponent<engine::SpriteView>() : nullptr;
}
}  // namespace

// The wreck falls away from the ship's node, so height and hit checks must ask the body; without
// one the node stands in.
Vec3 EnemySpace::BodyPosition() const {
    return rigid2d ? rigid2d->node().position() : node().position();
}

void EnemySpace::OnActivate() {
    isInit = false;
    isDie = false;
    if (Eff) Eff->node().SetActive(false);
    StartSequence(SetHealth());
}

// Activation can come before any health is set, hence the first wait. The second catches a body
// that has dropped out of sight.
engine::Sequence EnemySpace::SetHealth() {
    co_await engine::WaitUntil([this] { return Health > 0; });
    FullHealth = Health;
    co_await engine::WaitUntil([this] { return BodyPosition().y < kGoneWatch; });
    Extensions::HideObject(node());
}

void EnemySpace::InitEnemy(const InfoEnemy& prInfo) {
    StopAllSequences();
    isDie = false;
    Health2 = 2.0f * static_cast<float>(prInfo.Health);
    FullHealth = Health = MaxHealth = static_cast<float>(prInfo.Health);
    node().SetLocalScale(1.0f);
    node().SetActive(true);
    posInit = LoadMap::GridToVector(static_cast<float>(prInfo.dx), static_cast<float>(prInfo.dy),
                                    LoadMap::distance);
    // Starts beside the field on the slot's own row: an Arrow of -1 gives local x -5, an Arrow of
    // 1 gives 5.
    node().SetLocalPosition({static_cast<float>(prInfo.Arrow) * 5.0f, posInit.y, 0});
    if (rigid2d) {
        engine::Node& body = rigid2d->node();
        body.SetLocalPosition({0, 0, 0});
        body.SetLocalRotation(0);
        body.SetActive(true);
        rigid2d->SetDriven(true);
        rigid2d->SetFreezeRotation(true);
        rigid2d->SetVelocity({0, 0});
        rigid2d->SetAngularVelocity(0);
        rigid2d->SetGravityScale(0);
        if (engine::SpriteView* view = BodyView(rigid2d.get())) {
            // Remembered on the first spawn, before DropDown can swap in the wreck's picture, so
            // that later spawns can restore it.
            if (!spriteShip_) spriteShip_ = view->sprite;
            view->sprite = spriteShip_;
        }
    }
    // Must follow SetActive, because OnActivate clears isInit.
    isInit = true;
    StartSequence(EnemyMove());
    // One shot is tried at once from the starting position; the repeating timer begins when the
    // slide is over.
    Attack2();
}

engine::Sequence EnemySpace::EnemyMove() {
    co_await engine::WaitUntil([] { return !LoadingShown(); });
    engine::Tweens::LocalMove(node(), posInit, 2.0f).OnComplete([this] {
        // Drawn once per spawn: a ship that gets 2.7 keeps firing every 2.7 seconds.
        const float r = engine::Random::Range(2.0f, 4.0f);
        InvokeEvery(kAttack2, 0, r, [this] { Attack2(); });
    });
}

void EnemySpace::Attack2() {
    // The timer ends itself here, on the first tick that finds the ship dead or hidden.
    if (isDie || Health <= 0 || !node().activeInHierarchy()) {
        isDie = true;
        CancelInvoke(kAttack2);
        return;
    }
    if (!isInit || node().localScale().x == 0) return;
    EnemyManager* director = EnemyManager::Instance;
    const PlayerController* player = PlayerController::Instance;
    if (!director || !goBullet || !player) return;
    Item* shot = director->InitBullet(*goBullet);
    if (!shot) return;
    engine::Node& n = shot->node();
    // A reused shot may still have its last flight's tween, which would pull it off course and
    // hide it early.
    engine::Tweens::Kill(n);
    n.SetActive(true);
    const Vec3 self = node().position();
    const Vec3 target = player->node().position();
    n.SetPosition(self);
    // With the ship straight above the player, atan2 gives 90 degrees and the shot stays unturned
    // at 0.
    n.SetRotation(std::atan2(self.y - target.y, self.x - target.x) * engine::kRad2Deg - 90);
    engine::Node* shotNode = &n;
    engine::Tweens::Move(n, target.Normalized() * kShotReach, kShotTime).OnComplete([shotNode] {
        shotNode->SetActive(false);
    });
}

// Damage beyond the ship's last health is dropped, not passed on to the wreck: a ship of 10 health
// hit for 15 still leaves a wreck with its full 20.
void EnemySpace::OnHit(float prDame) {
    if (!isInit || !EnemyManager::isEnableOnHit(BodyPosition())) return;
    if (!isDie) {
        Health -= prDame;
        if (Health > 0) return;
        if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(3);
        isDie = true;
        Health = 0;
        DropDown();
        StartSequence(DisableSpace());
        return;
    }
    Health2 -= prDame;
    if (Health2 > 0) return;
    Health2 = 0;
    isInit = false;
    StartSequence(DisableSpace2());
}

void EnemySpace::DropDown() {
    if (EnemyManager* director = EnemyManager::Instance) {
        if (Enemy* pilot = director->InitEnemy(node().position(), goPilot)) {
            // Left where the ship fell, under the swaying formation, a pilot dropped near the side spends its
            // whole sway outside the field where nothing can hit it, and the wave never ends.
            pilot->TakeSlot(posInit);
            engine::Send(pilot->node(), &SetBonusReceiver::SetBonus, idBonus);
        }
    }
    if (GamePlayManager* s = GamePlayManager::Instance) s->SetScore(kPilotScore);
    // Shot down during the slide, the ship would otherwise go on gliding to its slot.
    engine::Tweens::Kill(node());
    if (!rigid2d) return;
    // Undoes the driven setup of InitEnemy, so that gravity and spin act on the body; the next
    // spawn sets it back.
    rigid2d->SetFreezeRotation(false);
    rigid2d->SetDriven(false);
    rigid2d->SetVelocity({engine::Random::Range(-1.0f, 1.0f), 1});
    rigid2d->SetMass(1.5f);
    rigid2d->SetGravityScale(1);
    if (engine::SpriteView* view = BodyView(rigid2d.get()); view && spriteWreck) view->sprite = spriteWreck;
}

engine::Sequence EnemySpace::DisableSpace() {
    // This mark lies above the -10 that SetHealth watches, so a falling wreck reaches it first.
    co_await engine::WaitUntil([this] { return BodyPosition().y < kGoneWreck; });
    isDie = true;
    Extensions::HideObject(node());
}

engine::Sequence EnemySpace::DisableSpace2() {
    // Taken before the body is switched off; the explosion has to be moved there because it does
    // not hang on the body.
    const Vec3 at = BodyPosition();
    if (Eff) {
        Eff->node().SetPosition(at);
        Eff->node().SetActive(true);
    }
    if (rigid2d) rigid2d->node().SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(2);
    if (Eff) Eff->Play();
    co_await engine::Wait(2.0f);
    if (Eff) Eff->node().SetActive(false);
    Extensions::HideObject(node());
}

}  // namespace game
