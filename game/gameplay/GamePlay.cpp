#include "game/gameplay/GamePlay.h"

namespace game {

void GamePlay::OnCreate() { Instance = this; }

}  // namespace game
