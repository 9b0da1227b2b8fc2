#pragma once
// Kind 12, the pigeon with a missile pod: its Attack launches a homing missile instead of a drop (the base
// behaviour checks typeEnemy); the template gives it its look.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy12 : public engine::Behaviour<Enemy12, Enemy> {};

}  // namespace game
