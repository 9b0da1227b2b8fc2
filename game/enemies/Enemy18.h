#pragma once
// Kind 18, the gold-armoured eagle. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy18 : public engine::Behaviour<Enemy18, Enemy> {};

}  // namespace game
