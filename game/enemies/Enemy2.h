#pragma once
// Kind 2, the hen. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy2 : public engine::Behaviour<Enemy2, Enemy> {};

}  // namespace game
