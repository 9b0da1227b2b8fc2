/*
 * Puts the game's static slots back by assignment, so that a scene built afterwards does not find
 * an instance, a screen or a flag left by an earlier run.
 */
#include "game/scene/Statics.h"

#include "game/ads/ManagerAds.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EffectPool.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/levels/LoadMap.h"
#include "game/meta/GameData.h"
#include "game/player/BulletManager.h"
#include "game/player/PlayerController.h"

namespace game {

void ResetGameStatics() {
    GameManager::s_instance = nullptr;
    GameManager::Instance = nullptr;
    GameManager::scene = Scene::HOME;
    SoundManager::Instance = nullptr;
    ManagerAds::Ins = nullptr;
    // Not a slot to clear: this flag starts out true.
    GamePlayManager::IsShowVideo = true;
    GamePlayManager::state = StateGame::LOADING;
    GamePlayManager::Instance = nullptr;
    GamePlay::Instance = nullptr;
    // LoadMap puts back its own statics, so a new one there belongs in its ResetStatics.
    LoadMap::ResetStatics();
    GameData::Instance = nullptr;
    PlayerController::Instance = nullptr;
    PlayerController::isDie = false;
    BulletManager::Instance = nullptr;
    EnemyManager::Instance = nullptr;
    EffectPool::Instance = nullptr;
    EffectPool::Pool = nullptr;
}

}  // namespace game
