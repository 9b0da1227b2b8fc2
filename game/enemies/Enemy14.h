#pragma once
// Kind 14, the helmeted horn beetle. It behaves as every enemy does; the template gives it its look and
// drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy14 : public engine::Behaviour<Enemy14, Enemy> {};

}  // namespace game
