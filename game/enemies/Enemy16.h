#pragma once
// Kind 16, the knight rooster. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy16 : public engine::Behaviour<Enemy16, Enemy> {};

}  // namespace game
