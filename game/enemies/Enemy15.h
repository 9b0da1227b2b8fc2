#pragma once
// Kind 15, the jetpack vulture. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy15 : public engine::Behaviour<Enemy15, Enemy> {};

}  // namespace game
