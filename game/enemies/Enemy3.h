#pragma once
// Kind 3, the duckling. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy3 : public engine::Behaviour<Enemy3, Enemy> {};

}  // namespace game
