/*
 * Builds two lookup tables from the enemy table at compile time: the bird kinds in number order,
 * and, indexed by TypeEnemy value, the function that adds each bird's component. The public
 * functions only read them.
 */
#include "game/enemies/EnemyKinds.h"

#include <array>

namespace game {

namespace {

constexpr std::size_t kBirdCount = [] {
    std::size_t n = 0;
    for (const kinds::EnemyKind& k : kinds::kEnemies) n += k.role == kinds::EnemyRole::Bird;
    return n;
}();

// Kind number n goes to index n - 1, so Enemy12 sits at 11. Bird numbers must therefore run from 1
// without gaps or repeats.
constexpr std::array<TypeEnemy, kBirdCount> kBirds = [] {
    std::array<TypeEnemy, kBirdCount> out{};
    for (const kinds::EnemyKind& k : kinds::kEnemies)
        if (k.role == kinds::EnemyRole::Bird) out[static_cast<std::size_t>(k.number - 1)] = k.type;
    return out;
}();

using AddFn = Enemy* (*)(engine::Node&);

template <TypeEnemy K>
Enemy* Add(engine::Node& node) {
    return &node.AddComponent<Bird<K>>();
}

// By TypeEnemy value: how to add the class of each bird kind.
constexpr std::array<AddFn, kinds::kLastEnemy + 1> kAdders = [] {
    std::array<AddFn, kinds::kLastEnemy + 1> out{};
// The role column picks the macro by token pasting; the other roles expand to nothing, so their
// entries stay null.
#define STARFLOCK_ADDER_Bird(name) out[static_cast<std::size_t>(TypeEnemy::name)] = &Add<TypeEnemy::name>;
#define STARFLOCK_ADDER_Meteor(name)
#define STARFLOCK_ADDER_Barrier(name)
#define STARFLOCK_ADDER_SpaceShip(name)
#define STARFLOCK_ADDER(name, value, role, ...) STARFLOCK_ADDER_##role(name)
    STARFLOCK_ENEMY_KINDS(STARFLOCK_ADDER)
#undef STARFLOCK_ADDER
#undef STARFLOCK_ADDER_Bird
#undef STARFLOCK_ADDER_Meteor
#undef STARFLOCK_ADDER_Barrier
#undef STARFLOCK_ADDER_SpaceShip
    return out;
}();

}  // namespace

std::span<const TypeEnemy> EnemyKinds() {
    return kBirds;
}

std::optional<int> EnemyKindNumber(TypeEnemy type) {
    // Must come first, as the result of Find is dereferenced untested.
    if (!kinds::Is(type, kinds::EnemyRole::Bird)) return std::nullopt;
    return kinds::Find(type)->number;
}

Enemy* AddEnemyKind(engine::Node& node, TypeEnemy type) {
    const auto i = static_cast<std::size_t>(type);
    // The bounds test guards the read; a null entry means the value is no bird.
    return i < kAdders.size() && kAdders[i] ? kAdders[i](node) : nullptr;
}

}  // namespace game
