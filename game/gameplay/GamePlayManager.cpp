#include "game/gameplay/GamePlayManager.h"

namespace game {

void GamePlayManager::OnCreate() {
    Instance = this;
    bullet = 1;
}

}  // namespace game
