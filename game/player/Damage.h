#pragma once
// The damage rule every player shot shares: the power multiplier, read afresh from the stored power level at
// every use (an upgrade bought between two shots counts for the second), and the node a contact or query
// stands for.
#include "engine/core/Node.h"
#include "engine/physics/Physics2D.h"

namespace game::damage {

// valuePower[p] of the configuration record, p being the integer stored under "power" (0 when missing). A
// level beyond the table reads its last entry; an empty table multiplies by 1.
float ValuePower();

// The weapon level L of the continuous weapons (the session's `bullet` counter, 1 without a session) and
// whether the ship is in its maximum-fire state.
int WeaponLevel();
bool MaxFire();

// The node that a touched collider stands for: its body's node, or its own node when it has no body. An
// enemy's collider, tagged "Enemy" on a child of the enemy, speaks for itself even when the enemy's body sits
// on the enemy's own node above it, so that damage still reaches the enemy (the parent of the tagged node).
engine::Node& HitNode(const engine::Collider2D& c);

// The hit every player shot makes on an enemy: its hit sound (none for kNoSound), then OnHit with the damage
// on the enemy, the parent of the node tagged "Enemy" that was touched.
inline constexpr int kNoSound = -1;
void HitEnemy(engine::Node& tagged, float damage, int sound = kNoSound);

}  // namespace game::damage
