/*
 * Moves a meteor by a repeating timer and takes it off the field in one of two ways. Init sets
 * direction, speed and health and starts Move; reaching the bottom or losing all HP in OnHit both
 * lead to DisableEnemy, which stops the timer and hides the node after a delay. removal_ holds
 * that sequence so that the Disable event can cut it short.
 */
#include "game/enemies/ThienThach.h"

#include "engine/flow/Sequence.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"

namespace game {

using engine::Vec3;

namespace {
constexpr const char* kMove = "Move";
// The bomb's damage: a screen bomb always breaks a meteor.
constexpr float kBombDamage = 7;
constexpr float kBombBreak = 100;
}  // namespace

Vec3 ThienThach::Direction(int idThienThach) {
    if (idThienThach == 1) return {0, -1, 0};
    // Normalised to about (-0.42, -0.91), so a slanting meteor covers the same distance per step
    // as a straight one.
    if (idThienThach == 2) return Vec3{-3, -6.4f, 0}.Normalized();
    return Vec3{3, -6.4f, 0}.Normalized();
}

void ThienThach::OnCreate() {
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this, [this](const Payload&) {
        // A removal left running would wake later and switch off a meteor that had been sent out
        // again meanwhile.
        StopSequence(removal_);
        CancelInvoke(kMove);
        Extensions::HideObject(node());
    });
}

void ThienThach::OnDestroy() {
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Disable, this);
}

void ThienThach::OnDeactivate() {
    CancelInvoke(kMove);
}

void ThienThach::Init(const InfoEnemy& info) {
    arrow = Direction(LoadMap::infoMap ? LoadMap::infoMap->idThienThach : 1);
    if (goBody) goBody->SetActive(true);
    id = static_cast<int>(info.Type);
    speed = LoadMap::infoMap ? LoadMap::infoMap->Speed : 1.0f;
    HP = static_cast<float>(info.Health);
    CancelInvoke(kMove);  // a timer keeps running on a hidden node: one crossing at a time
    InvokeEvery(kMove, 0, kStep, [this] { Move(); });
}

void ThienThach::Move() {
    // Steps that fall outside PLAY are skipped, not made up later, so a pause holds the meteor in
    // place.
    if (GamePlayManager::state != StateGame::PLAY) return;
    node().Translate(arrow * (0.1f * speed), true);
    if (node().position().y <= kBottom) {
        CancelInvoke(kMove);
        removal_ = StartSequence(DisableEnemy(false));
    }
}

void ThienThach::OnHit(float prDame) {
    if (HP == 0) return;
    HP -= prDame == kBombDamage ? kBombBreak : prDame;
    if (HP > 0) return;
    // Exactly 0, as the test at the top compares for equality; a second hit then cannot score or
    // drop a bonus again.
    HP = 0;
    if (GamePlayManager* s = GamePlayManager::Instance) s->SetScore(id + 3);
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundEnemy(SoundManager::kMeteorBreak);
    removal_ = StartSequence(DisableEnemy(true));
    if (EnemyManager* director = EnemyManager::Instance)
        if (Item* bonus = director->InstanceItem({TypeItem::BonusBullet}))
            bonus->Init(node().position(), idBonus);
}

engine::Sequence ThienThach::DisableEnemy(bool isVaCham) {
    CancelInvoke(kMove);
    if (goBody) goBody->SetActive(false);
    if (effExplode) {
        effExplode->node().SetActive(isVaCham);
        if (isVaCham) effExplode->Play();
    }
    // The node stays active with its body hidden, giving the explosion on the other child time to
    // play.
    co_await engine::Wait(2.0f);
    if (goBody) goBody->SetLocalPosition({0, 0, 0});
    if (effExplode) effExplode->node().SetActive(false);
    node().SetActive(false);
}

}  // namespace game
