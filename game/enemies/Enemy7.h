#pragma once
// Kind 7, the jetpack cardinal. It behaves as every enemy does; the template gives it its look and drops.
#include "game/enemies/Enemy.h"

namespace game {

class Enemy7 : public engine::Behaviour<Enemy7, Enemy> {};

}  // namespace game
