#pragma once
// Kind 4, the antenna finch. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy4 : public engine::Behaviour<Enemy4, Enemy> {};

}  // namespace game
