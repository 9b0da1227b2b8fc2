#pragma once
// Kind 10, the helmeted penguin. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy10 : public engine::Behaviour<Enemy10, Enemy> {};

}  // namespace game
