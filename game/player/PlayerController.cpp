#include "game/player/PlayerController.h"

#include "engine/flow/Tween.h"
#include "game/gameplay/GamePlayManager.h"

namespace game {

namespace {

// Seconds between volleys for the held weapon kind.
float FireInterval(TypeBullet kind) {
    switch (kind) {
        case TypeBullet::Bullet1:
            return 0.12f;
        case TypeBullet::Bullet2:
            return 0.144f;
        case TypeBullet::Bullet3:
            return 0.096f;
        case TypeBullet::Bullet4:
            return 0.24f;
        default:
            return 0.48f;
    }
}

TypeBullet HeldKind() {
    return GamePlayManager::Instance ? GamePlayManager::Instance->typeBullet : TypeBullet::Bullet1;
}

}  // namespace

void PlayerController::OnInit() {
    if (GamePlayManager::Instance) GamePlayManager::Instance->ChangeState(StateGame::PLAY);
    if (collider) collider->SetEnabled(true);
    if (spriteRender) spriteRender->enabled = true;
    for (engine::Particles* e : eff)
        if (e) e->Play();
    if (effDie) effDie->node().SetActive(false);
    node().SetActive(true);
    node().SetPosition({0, -8, 0});
    engine::Tweens::MoveY(node(), -4, 2);
    SetBullet2();
}

void PlayerController::SetBullet() {
    if (isMaxBullet) {
        CancelInvoke("CancelMaxBullet");
        Invoke("CancelMaxBullet", 5, [this] { CancelMaxBullet(); });
        return;
    }
    CancelInvoke("FireBullet");
    SetBullet2();
}

void PlayerController::SetBullet2() {
    CancelInvoke("FireBullet");
    const TypeBullet kind = HeldKind();
    if (laser) laser->SetActive(kind == TypeBullet::BulletLaser);
    if (kind == TypeBullet::BulletLaser || kind == TypeBullet::Bullet5) return;
    InvokeRepeating("FireBullet", 0, FireInterval(kind), [this] { FireBullet(); });
}

void PlayerController::CancelMaxBullet() {
    isMaxBullet = false;
}

void PlayerController::FireBullet() {
    if (isDie || GamePlayManager::state != StateGame::PLAY) return;
}

}  // namespace game
