// The ship with its guns, laser, particle gun and bomb, and the projectile holders.
#include "game/scene/GameScene.h"

namespace game {

void BuildPlayer(GameSceneContext&) {}

}  // namespace game
