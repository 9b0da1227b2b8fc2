#pragma once
// Kind 13, the hen in a space bubble. It behaves as every enemy does; the template gives it its look and
// drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy13 : public engine::Behaviour<Enemy13, Enemy> {};

}  // namespace game
