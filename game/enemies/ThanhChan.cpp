/*
 * Wears a barrier down from its intact picture through the damaged one to the break effect, with
 * OnActivate restoring the intact picture for the next life.
 */
#include "game/enemies/ThanhChan.h"

#include "game/core/SoundManager.h"
#include "game/enemies/EnemyManager.h"

namespace game {

void ThanhChan::OnActivate() {
    Enemy::OnActivate();
    if (spriteRender) {
        spriteRender->sprite = sprites[0];
        spriteRender->enabled = true;
    }
}

void ThanhChan::OnHit(float dame) {
    if (isDie || LoadingShown() || !EnemyManager::isEnableOnHit(node().position())) return;
    Health -= dame;
    // With MaxHealth 20, 11 left (0.55) keeps the current picture and 10 left (0.5) shows the
    // damaged one; the first test avoids dividing by zero.
    if (MaxHealth > 0 && Health / MaxHealth <= 0.5f && spriteRender) spriteRender->sprite = sprites[1];
    SoundManager* sound = SoundManager::Instance;
    if (Health > 0) {
        if (sound) sound->PlaySoundEnemy(SoundManager::kBarrierHit);
        return;
    }
    if (sound) sound->PlaySoundEnemy(2);
    isDie = true;
    Health = 0;
    // The shards of the break effect take the wall's place.
    if (spriteRender) spriteRender->enabled = false;
    if (Eff) {
        Eff->node().SetActive(true);
        Eff->Play();
    }
    StartSequence(Disable());
}

}  // namespace game
