#pragma once
// Game-wide enumerations. Their integer values are stored in preference files and level assets: never
// renumber.
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/core/Kinds.h"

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

// TypeEnemy, TypeItem and TypeBoss are made from the kind tables in Kinds.h.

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
std::string_view Name(TypeEnemy v);
std::string_view Name(TypeBonus v);
std::string_view Name(TypeBoss v);
std::string_view Name(EventID v);
std::optional<TypeBonus> TypeBonusFromName(std::string_view name);

}  // namespace game
