#pragma once
// Kind 11, the moth-winged lovebird. It behaves as every enemy does; the template gives it its look and
// drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy11 : public engine::Behaviour<Enemy11, Enemy> {};

}  // namespace game
