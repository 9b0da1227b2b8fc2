#pragma once
// The volley tables of the four volley weapons: for every level from 1 to 12, the shots in the order they are
// handed to the gathered projectiles, each with its offset from the gun point, its turn and its damage and
// speed arguments (the projectile scales both, see Bullet and Bullet4). They are the character of the weapons
// — how each kind widens, thickens and hardens — so they live here as plain data and nowhere else.
#include <span>

#include "game/core/Types.h"

namespace game::volleys {

struct Shot {
    float x = 0, y = 0;  // offset from the gun point; Bullet2's are scaled by the manager's two rates
    float angle = 0;     // degrees, counterclockwise: a positive turn leans the shot left
    float damage = 1;    // damage argument
    float speed = 8;     // speed argument
};

inline constexpr int kMaxLevel = 12;

// The shots of one volley of `kind` (Bullet1, Bullet2, Bullet3 or Bullet4) at `level`; a level below 1 fires
// the level-1 volley and one above 12 the level-12 volley. The laser, the particle gun and the other kinds
// have no volleys: an empty list.
std::span<const Shot> Of(TypeBullet kind, int level);

}  // namespace game::volleys
