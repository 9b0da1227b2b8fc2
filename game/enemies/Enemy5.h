#pragma once
// Kind 5, the bat. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy5 : public engine::Behaviour<Enemy5, Enemy> {};

}  // namespace game
