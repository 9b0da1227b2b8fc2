#pragma once
// Every enemy, pickup and boss kind of the game, each defined once, here. A row gives the kind's name (its
// enumerator, its template's name and the key of its designer values in assets/templates/), its number
// (stored in level files: never renumber, add a new kind with the next free number) and what the code needs
// to know of it (its class, what it drops, ...). The enumerations in Types.h, the kind tables below, the
// template builders in game/scene, the level reader and the level rules (and so levelcheck) all read these
// rows; a new kind is a new row plus its designer values and pictures.
//
// The rows are macros so that the enumerations can be made from them; everything else reads the constexpr
// tables further down.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// ---- Enemy kinds: X(name, value, role, drops, attack, what)
// role   Bird: a flying enemy of its own class (the class has the kind's name); its template comes from
//              templates/enemies.json "kinds.<name>", its pictures by default sprites/game/enemy<n>_a and _b,
//              n being its place among the birds (Enemy1 is 1).
//        Meteor: crosses the screen in a meteor wave; the meteors' own template list, by value.
//        Barrier, SpaceShip: one template each, of their own shape.
// drops  what a killed bird or space ship throws out: Coins (gold, silver or a drumstick) or Food (a
//        drumstick or meat); the others drop nothing of their own.
// attack what the director's attack makes a bird do: Drop its designer-set pickup, or fire a Missile.
#define STARFLOCK_ENEMY_KINDS(X)                                                                      \
    X(Enemy1, 0, Bird, Coins, Drop, "the chick")                                                      \
    X(Enemy2, 1, Bird, Coins, Drop, "the hen")                                                        \
    X(Enemy3, 2, Bird, Coins, Drop, "the duckling")                                                   \
    X(Enemy4, 3, Bird, Food, Drop, "the antenna finch")                                               \
    X(Enemy5, 4, Bird, Food, Drop, "the bat")                                                         \
    X(Enemy6, 5, Bird, Food, Drop, "the goggled owl")                                                 \
    X(Enemy7, 6, Bird, Food, Drop, "the jetpack cardinal")                                            \
    X(Enemy8, 7, Bird, Food, Drop, "the spotted beetle")                                              \
    X(Enemy9, 8, Bird, Food, Drop, "the visored gunner: its template fires the slanted kind-9 shot")  \
    X(Enemy10, 9, Bird, Food, Drop, "the helmeted penguin")                                           \
    X(Enemy11, 10, Bird, Food, Drop, "the moth-winged lovebird")                                      \
    X(ThienThach1, 11, Meteor, Food, Drop, "the small meteor")                                        \
    X(ThienThach2, 12, Meteor, Food, Drop, "the middle meteor")                                       \
    X(ThienThach3, 13, Meteor, Food, Drop, "the big meteor")                                          \
    X(Enemy12, 14, Bird, Food, Missile, "the pigeon with a missile pod: it launches homing missiles") \
    X(Enemy13, 15, Bird, Food, Drop, "the hen in a space bubble")                                     \
    X(Enemy14, 16, Bird, Food, Drop, "the helmeted horn beetle")                                      \
    X(Enemy15, 17, Bird, Food, Drop, "the jetpack vulture")                                           \
    X(Enemy16, 18, Bird, Food, Drop, "the knight rooster")                                            \
    X(Enemy17, 19, Bird, Food, Drop, "the armoured owl")                                              \
    X(Enemy18, 20, Bird, Food, Drop, "the gold-armoured eagle")                                       \
    X(ThanhChan, 21, Barrier, Food, Drop, "the barrier: takes hits, drops nothing")                   \
    X(EnemySpace, 22, SpaceShip, Food, Drop, "the space ship, spawned from a wave's SpaceShips list only")

// ---- Pickup kinds: X(name, value, role, field, sprite, width, height)
// role   Harmful: eggs, droppings and enemy shots; they kill the ship and the bomb clears them.
//        Scatter: coins and food, thrown out and falling under gravity, solid so that they bounce on the
//                 floor.
//        Weapon:  the weapon pickup, a circle with a glow that draws the weapon it carries.
//        Falling: falls straight through, as the harmful kinds do, but rewards.
// field  the director's template slot, also the key of its designer values in templates/pickups.json;
//        nullptr for a kind whose template another builder makes (the space ship's shot).
// sprite, width, height: the built-in picture and collider box (full size, world units) when the designer
//        file does not name them.
// Declared in this order on purpose; the values differ from the order.
#define STARFLOCK_PICKUP_KINDS(X)                                                         \
    X(Trung, 0, Harmful, goTrung, "sprites/game/egg", 0.2f, 0.26f)                        \
    X(DuiGa, 1, Scatter, goDuiGa, "sprites/game/chicken_leg", 0.3f, 0.3f)                 \
    X(BonusBullet, 3, Weapon, goBonus, "sprites/game/wp_bullet1", 0.4f, 0.4f)             \
    X(Shit, 2, Harmful, goShit, "sprites/game/dropping", 0.22f, 0.22f)                    \
    X(Gold, 4, Scatter, goGold, "sprites/game/coin_gold", 0.3f, 0.3f)                     \
    X(Silver, 5, Scatter, goSilver, "sprites/game/coin_silver", 0.28f, 0.28f)             \
    X(ThitGa1, 6, Scatter, goThitGa1, "sprites/game/meat1", 0.34f, 0.28f)                 \
    X(ThitGa2, 7, Scatter, goThitGa2, "sprites/game/meat2", 0.34f, 0.28f)                 \
    X(BulletSpace, 8, Harmful, nullptr, "sprites/game/space_shot", 0.12f, 0.3f)           \
    X(BulletEnemy9, 9, Harmful, goBulletEnemy9, "sprites/game/enemy9_shot", 0.12f, 0.24f) \
    X(Hamberger, 10, Falling, goHamberger, "sprites/game/hamburger", 0.36f, 0.32f)

// ---- Boss kinds: X(name, value, fight)
// The class has the kind's name; its designer values are templates/bosses.json "bosses.<name>" (and
// "shots.<name>" for its projectiles), its skeleton anims/<name>.
// fight  Shower: no projectiles of its own (it showers pickups). Sequenced: sequenced shot patterns (Boss2's
//        fight). NWay: n-way shot patterns (Boss6's fight).
#define STARFLOCK_BOSS_KINDS(X) \
    X(Boss1, 0, Shower)         \
    X(Boss2, 1, Sequenced)      \
    X(Boss3, 2, Sequenced)      \
    X(Boss4, 3, Sequenced)      \
    X(Boss5, 4, Sequenced)      \
    X(Boss6, 5, NWay)           \
    X(Boss7, 6, NWay)

namespace game {

// Enemy kinds index the level loader's template lists.
enum class TypeEnemy : int32_t {
#define STARFLOCK_ENUMERATOR(name, value, ...) name = value,
    STARFLOCK_ENEMY_KINDS(STARFLOCK_ENUMERATOR)
};

// Declared in this order on purpose; the values differ from the order.
enum class TypeItem : int32_t { STARFLOCK_PICKUP_KINDS(STARFLOCK_ENUMERATOR) };

// A level without a boss stores -1 where a boss index is kept.
enum class TypeBoss : int32_t { STARFLOCK_BOSS_KINDS(STARFLOCK_ENUMERATOR) };
#undef STARFLOCK_ENUMERATOR

namespace kinds {

enum class EnemyRole { Bird, Meteor, Barrier, SpaceShip };
enum class EnemyDrops { Coins, Food };
enum class EnemyAttack { Drop, Missile };
enum class PickupRole { Harmful, Scatter, Weapon, Falling };
enum class BossFight { Shower, Sequenced, NWay };

struct EnemyKind {
    TypeEnemy type;
    std::string_view name;
    EnemyRole role;
    EnemyDrops drops;
    EnemyAttack attack;
    std::string_view what;
    int number =
        0;  // its place among the kinds of its role, from 1 (Enemy12 is bird 12, ThienThach2 meteor 2)
};

struct PickupKind {
    TypeItem type;
    std::string_view name;
    PickupRole role;
    std::string_view field;  // empty: no director template
    std::string_view sprite;
    float width, height;
};

struct BossKind {
    TypeBoss type;
    std::string_view name;
    BossFight fight;
};

namespace detail {
#define STARFLOCK_COUNT_ROW(...) +1
inline constexpr std::size_t kEnemyCount = 0 STARFLOCK_ENEMY_KINDS(STARFLOCK_COUNT_ROW);
#undef STARFLOCK_COUNT_ROW

struct EnemyRows {
    EnemyKind rows[kEnemyCount];
};
// Gives every row its place among the rows of its role.
constexpr EnemyRows Numbered(EnemyRows t) {
    for (std::size_t i = 0; i < kEnemyCount; ++i)
        for (std::size_t k = 0; k <= i; ++k)
            if (t.rows[k].role == t.rows[i].role) ++t.rows[i].number;
    return t;
}
inline constexpr EnemyRows kEnemyTable = Numbered({{
#define STARFLOCK_ENEMY_ROW(name, value, role, drops, attack, what) \
    {TypeEnemy::name, #name, EnemyRole::role, EnemyDrops::drops, EnemyAttack::attack, what},
    STARFLOCK_ENEMY_KINDS(STARFLOCK_ENEMY_ROW)
#undef STARFLOCK_ENEMY_ROW
}});
inline constexpr PickupKind kPickupTable[] = {
#define STARFLOCK_PICKUP_ROW(name, value, role, field, sprite, w, h) \
    {TypeItem::name,                                                 \
     #name,                                                          \
     PickupRole::role,                                               \
     std::string_view(#field) == "nullptr" ? "" : #field,            \
     sprite,                                                         \
     w,                                                              \
     h},
    STARFLOCK_PICKUP_KINDS(STARFLOCK_PICKUP_ROW)
#undef STARFLOCK_PICKUP_ROW
};
inline constexpr BossKind kBossTable[] = {
#define STARFLOCK_BOSS_ROW(name, value, fight) {TypeBoss::name, #name, BossFight::fight},
    STARFLOCK_BOSS_KINDS(STARFLOCK_BOSS_ROW)
#undef STARFLOCK_BOSS_ROW
};

template <class Row>
constexpr int32_t LastValue(std::span<const Row> rows) {
    int32_t last = -1;
    for (const Row& r : rows)
        if (static_cast<int32_t>(r.type) > last) last = static_cast<int32_t>(r.type);
    return last;
}
}  // namespace detail

// The kinds in the order of their rows.
inline constexpr std::span<const EnemyKind> kEnemies{detail::kEnemyTable.rows};
inline constexpr std::span<const PickupKind> kPickups{detail::kPickupTable};
inline constexpr std::span<const BossKind> kBosses{detail::kBossTable};

// The highest value of each family: template lists are sized one beyond it, level files may name up to it.
inline constexpr int32_t kLastEnemy = detail::LastValue(kEnemies);
inline constexpr int32_t kLastPickup = detail::LastValue(kPickups);
inline constexpr int32_t kLastBoss = detail::LastValue(kBosses);

// The row of a value; nullptr for a value no row has (a corrupt or future number).
constexpr const EnemyKind* Find(TypeEnemy t) {
    for (const EnemyKind& k : kEnemies)
        if (k.type == t) return &k;
    return nullptr;
}
constexpr const PickupKind* Find(TypeItem t) {
    for (const PickupKind& k : kPickups)
        if (k.type == t) return &k;
    return nullptr;
}
constexpr const BossKind* Find(TypeBoss t) {
    for (const BossKind& k : kBosses)
        if (k.type == t) return &k;
    return nullptr;
}

constexpr bool Is(TypeEnemy t, EnemyRole role) {
    const EnemyKind* k = Find(t);
    return k && k->role == role;
}
constexpr bool Is(TypeItem t, PickupRole role) {
    const PickupKind* k = Find(t);
    return k && k->role == role;
}

}  // namespace kinds
}  // namespace game
