#pragma once
// The component class of every bird kind, one per row of the enemy table in game/core/Kinds.h: Enemy1 ...
// Enemy18 behave as every enemy does (a kind with its own behaviour is told apart by its row, as Enemy12's
// missile attack is); their templates give them their looks and drops.
#include <optional>
#include <span>

#include "engine/core/Node.h"
#include "game/enemies/Enemy.h"

namespace game {

template <TypeEnemy K>
class Bird final : public engine::Behaviour<Bird<K>, Enemy> {};

#define STARFLOCK_BIRD_CLASS_Bird(name) using name = Bird<TypeEnemy::name>;
#define STARFLOCK_BIRD_CLASS_Meteor(name)
#define STARFLOCK_BIRD_CLASS_Barrier(name)
#define STARFLOCK_BIRD_CLASS_SpaceShip(name)
#define STARFLOCK_BIRD_CLASS(name, value, role, ...) STARFLOCK_BIRD_CLASS_##role(name)
STARFLOCK_ENEMY_KINDS(STARFLOCK_BIRD_CLASS)
#undef STARFLOCK_BIRD_CLASS
#undef STARFLOCK_BIRD_CLASS_Bird
#undef STARFLOCK_BIRD_CLASS_Meteor
#undef STARFLOCK_BIRD_CLASS_Barrier
#undef STARFLOCK_BIRD_CLASS_SpaceShip

// Every bird kind, in the order of their numbers (Enemy1 ... Enemy18). The meteors, the barrier and the space
// ship are not among them.
std::span<const TypeEnemy> EnemyKinds();
// 1 ... 18 for a bird kind; nothing for the others.
std::optional<int> EnemyKindNumber(TypeEnemy type);
// Adds the component class of the bird kind to the node; nullptr for a meteor value, the barrier and the
// space ship.
Enemy* AddEnemyKind(engine::Node& node, TypeEnemy type);

}  // namespace game
