#pragma once
// Kind 6, the goggled owl. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy6 : public engine::Behaviour<Enemy6, Enemy> {};

}  // namespace game
