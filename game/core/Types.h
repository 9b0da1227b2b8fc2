#pragma once
// Game-wide enumerations. Their integer values are stored in preference files and level assets: never
// renumber.
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class Scene : int32_t { HOME = 0, SELECTLEVEL = 1, GAMEPLAY = 2, SHOP = 3 };

enum class StateGame : int32_t { LOADING = 0, PLAY = 1, PAUSE = 2, NEXTLEVEL = 3, GAMEOVER = 4 };

enum class TypeBullet : int32_t {
    Bullet1 = 0,
    Bullet2 = 1,
    Bullet3 = 2,
    BulletAll = 3,  // raises the level of the held weapon
    Power = 4,      // maximum fire, kind and level unchanged
    BulletLaser = 5,
    Bullet4 = 6,
    Bullet5 = 7,  // the particle gun
    None = 8,     // no weapon change (rocket bonus)
};

// Declared in this order on purpose; the values differ from the order.
enum class TypeItem : int32_t {
    Trung = 0,  // egg
    DuiGa = 1,  // chicken leg
    BonusBullet = 3,
    Shit = 2,
    Gold = 4,
    Silver = 5,
    ThitGa1 = 6,
    ThitGa2 = 7,
    BulletSpace = 8,
    BulletEnemy9 = 9,
    Hamberger = 10,
};

// Enemy kinds index the level loader's template lists.
enum class TypeEnemy : int32_t {
    Enemy1 = 0,
    Enemy2 = 1,
    Enemy3 = 2,
    Enemy4 = 3,
    Enemy5 = 4,
    Enemy6 = 5,
    Enemy7 = 6,
    Enemy8 = 7,
    Enemy9 = 8,
    Enemy10 = 9,
    Enemy11 = 10,
    ThienThach1 = 11,  // the three meteor kinds
    ThienThach2 = 12,
    ThienThach3 = 13,
    Enemy12 = 14,  // fires homing missiles
    Enemy13 = 15,
    Enemy14 = 16,
    Enemy15 = 17,
    Enemy16 = 18,
    Enemy17 = 19,
    Enemy18 = 20,
    ThanhChan = 21,   // the barrier: takes hits, drops nothing
    EnemySpace = 22,  // the space ship, spawned from a wave's SpaceShips list only
};

// A level without a boss stores -1 where a boss index is kept.
enum class TypeBoss : int32_t {
    Boss1 = 0,
    Boss2 = 1,
    Boss3 = 2,
    Boss4 = 3,
    Boss5 = 4,
    Boss6 = 5,
    Boss7 = 6,
};

// The bonus names are preference keys.
enum class TypeBonus : int32_t {
    Bullet1 = 0,
    Bullet2 = 1,
    Bullet3 = 2,
    BulletAll = 3,
    Upgrade = 4,
    Bullet5 = 5,
    Bullet6 = 6,
    Bullet7 = 7,
    Rocket = 8,
};
inline constexpr TypeBonus kAllBonuses[] = {TypeBonus::Bullet1,   TypeBonus::Bullet2, TypeBonus::Bullet3,
                                            TypeBonus::BulletAll, TypeBonus::Upgrade, TypeBonus::Bullet5,
                                            TypeBonus::Bullet6,   TypeBonus::Bullet7, TypeBonus::Rocket};

enum class EventID : int32_t {
    None = 0,
    Coin = 1,
    Sound = 2,
    Music = 3,
    Bullet = 4,
    Disable = 5,
    BulletEnemy = 6
};

std::string_view Name(Scene v);
std::string_view Name(StateGame v);
std::string_view Name(TypeBullet v);
std::string_view Name(TypeItem v);
std::string_view Name(TypeBonus v);
std::string_view Name(TypeBoss v);
std::string_view Name(EventID v);
std::optional<TypeBonus> TypeBonusFromName(std::string_view name);

}  // namespace game
