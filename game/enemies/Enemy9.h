#pragma once
// Kind 9, the visored gunner: its template fires the slanted kind-9 shot; otherwise it behaves as every enemy
// does.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy9 : public engine::Behaviour<Enemy9, Enemy> {};

}  // namespace game
