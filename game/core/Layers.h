#pragma once
// Physics layers and tags the game's scene uses. Layers pick what the laser's line test, the particle gun and
// the queries see; tags tell contacts apart.
#include <cstdint>

#include "engine/physics/Physics2D.h"

namespace game {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kPlayer = 8;
inline constexpr int kEnemy = 9;        // enemy, meteor, barrier and boss colliders
inline constexpr int kItem = 10;        // pickups and harmful drops
inline constexpr int kPlayerShot = 11;  // the ship's projectiles
inline constexpr int kEnemyShot = 12;   // missiles, boss projectiles
inline constexpr int kFloor = 13;       // "NenDuoi"
}  // namespace layers

namespace tags {
inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kEnemy = "Enemy";
inline constexpr const char* kSafe = "Safe";
inline constexpr const char* kFloor = "NenDuoi";
inline constexpr const char* kBulletManager = "BulletManager";
}  // namespace tags

}  // namespace game
