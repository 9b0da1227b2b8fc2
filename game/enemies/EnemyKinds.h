#pragma once
// The eighteen enemy kinds by their TypeEnemy value, for the composition root and tests.
#include <optional>
#include <span>

#include "engine/core/Node.h"
#include "game/enemies/Enemy.h"

namespace game {

// Every enemy kind, in the order of their numbers (Enemy1 ... Enemy18). The meteor values are not among them.
std::span<const TypeEnemy> EnemyKinds();
// 1 ... 18 for an enemy kind; nothing for the meteor values.
std::optional<int> EnemyKindNumber(TypeEnemy type);
// Adds the component class of the kind (Enemy1 ... Enemy18) to the node; nullptr for a meteor value, the
// barrier and the space ship.
Enemy* AddEnemyKind(engine::Node& node, TypeEnemy type);

}  // namespace game
