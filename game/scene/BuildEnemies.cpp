// The enemy director with its pickup templates, the enemy templates and the death effects.
#include "game/scene/GameScene.h"

namespace game {

void BuildEnemies(GameSceneContext&) {}

}  // namespace game
