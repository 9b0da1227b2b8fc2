#include "game/levels/LoadMap.h"

#include "engine/prefs/PrefStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/PrefKeys.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"

namespace game {

void LoadMap::ResetStatics() {
    distance = 0.8f;
    width = 7;
    isDone = false;
    countWave = 0;
    currentWave = 0;
    idMap = 0;
    idBoss = 0;
    infoMap = nullptr;
}

void LoadMap::Init() {
    clsBoss = nullptr;
    idBoss = -1;
    if (!engine::Prefs::HasKey(prefkeys::kMap)) engine::Prefs::SetInt(prefkeys::kMap, 1);
    idMap = GameManager::Instance ? GameManager::Instance->level : 1;
    countWave = 1;
    currentWave = 1;
    isDone = false;
    LoadDataMap();
    GamePlayManager::state = StateGame::PLAY;
}

void LoadMap::ResetData() {
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    StopAllSequences();
}

void LoadMap::LoadDataMap() {}
void LoadMap::LoadWave() {}
void LoadMap::NextMap() {}
void LoadMap::CheckWave() {}
void LoadMap::Move(bool) {}

}  // namespace game
