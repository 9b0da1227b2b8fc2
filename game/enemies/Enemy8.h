#pragma once
// Kind 8, the spotted beetle. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy8 : public engine::Behaviour<Enemy8, Enemy> {};

}  // namespace game
