#pragma once
// Kind 1, the chick. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy1 : public engine::Behaviour<Enemy1, Enemy> {};

}  // namespace game
