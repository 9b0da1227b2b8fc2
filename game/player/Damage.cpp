/*
 * Works out the strength of player shots and delivers their hits: the getters fall back to
 * defaults when no session or ship exists, and a hit goes to the parent of the tagged node.
 */
#include "game/player/Damage.h"

#include <algorithm>

#include "engine/core/Messages.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/core/PrefKeys.h"
#include "game/core/SoundManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"

namespace game::damage {

float ValuePower() {
    const GameManager* gm = GameManager::Instance;
    const DataGame& d = gm ? gm->data() : GameConfig::Fallback().dataGame;
    if (d.valuePower.empty()) return 1;
    const int p = engine::Prefs::GetInt(prefkeys::kPower, 0);
    const int last = static_cast<int>(d.valuePower.size()) - 1;
    // Clamping covers both ends: with 5 entries, a stored 7 reads entry 4 and a stored -2 entry 0.
    // The return for an empty table keeps last from being -1 here.
    return d.valuePower[static_cast<size_t>(std::clamp(p, 0, last))];
}

int WeaponLevel() {
    return GamePlayManager::Instance ? GamePlayManager::Instance->bullet : 1;
}

bool MaxFire() {
    return PlayerController::Instance && PlayerController::Instance->isMaxBullet;
}

engine::Node& HitNode(const engine::Collider2D& c) {
    if (c.node().CompareTag(tags::kEnemy)) return c.node();
    return c.BodyNode();
}

void HitEnemy(engine::Node& tagged, float damage, int sound) {
    if (sound != kNoSound && SoundManager::Instance) SoundManager::Instance->PlaySoundBulletPlayer(sound);
    engine::Send(tagged.parent(), &HitReceiver::OnHit, damage);
}

}  // namespace game::damage
