#pragma once
// Kind 17, the armoured owl. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy17 : public engine::Behaviour<Enemy17, Enemy> {};

}  // namespace game
