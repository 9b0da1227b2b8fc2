/*
 * Turns the game's enumeration values into text, and bonus names back into values. Scenes, states,
 * weapons, bonuses and events are spelled out in switches, while items, enemies and bosses take
 * their names from the kind tables, so a new kind needs no change here. A value outside its
 * enumeration gives "?" rather than failing.
 */
#include "game/core/Types.h"

namespace game {

std::string_view Name(Scene v) {
    switch (v) {
        case Scene::HOME:
            return "HOME";
        case Scene::SELECTLEVEL:
            return "SELECTLEVEL";
        case Scene::GAMEPLAY:
            return "GAMEPLAY";
        case Scene::SHOP:
            return "SHOP";
    }
    return "?";
}

std::string_view Name(StateGame v) {
    switch (v) {
        case StateGame::LOADING:
            return "LOADING";
        case StateGame::PLAY:
            return "PLAY";
        case StateGame::PAUSE:
            return "PAUSE";
        case StateGame::NEXTLEVEL:
            return "NEXTLEVEL";
        case StateGame::GAMEOVER:
            return "GAMEOVER";
    }
    return "?";
}

std::string_view Name(TypeBullet v) {
    switch (v) {
        case TypeBullet::Bullet1:
            return "Bullet1";
        case TypeBullet::Bullet2:
            return "Bullet2";
        case TypeBullet::Bullet3:
            return "Bullet3";
        case TypeBullet::BulletAll:
            return "BulletAll";
        case TypeBullet::Power:
            return "Power";
        case TypeBullet::BulletLaser:
            return "BulletLaser";
        case TypeBullet::Bullet4:
            return "Bullet4";
        case TypeBullet::Bullet5:
            return "Bullet5";
        case TypeBullet::None:
            return "None";
    }
    return "?";
}

std::string_view Name(TypeItem v) {
    // Find gives null for a value that has no row in the table, which is what leads to "?"; the
    // enemy and boss overloads work the same way.
    const kinds::PickupKind* k = kinds::Find(v);
    return k ? k->name : "?";
}

std::string_view Name(TypeEnemy v) {
    const kinds::EnemyKind* k = kinds::Find(v);
    return k ? k->name : "?";
}

std::string_view Name(TypeBoss v) {
    const kinds::BossKind* k = kinds::Find(v);
    return k ? k->name : "?";
}

std::string_view Name(TypeBonus v) {
    // These strings are also the preference keys of the bought bonuses, so changing one would
    // leave the stored count under the old key and the bonus would read as 0. The numbers differ
    // from TypeBullet's: Bullet5 is 5 here but 7 there, so a cast between the two picks the wrong
    // weapon.
    switch (v) {
        case TypeBonus::Bullet1:
            return "Bullet1";
        case TypeBonus::Bullet2:
            return "Bullet2";
        case TypeBonus::Bullet3:
            return "Bullet3";
        case TypeBonus::BulletAll:
            return "BulletAll";
        case TypeBonus::Upgrade:
            return "Upgrade";
        case TypeBonus::Bullet5:
            return "Bullet5";
        case TypeBonus::Bullet6:
            return "Bullet6";
        case TypeBonus::Bullet7:
            return "Bullet7";
        case TypeBonus::Rocket:
            return "Rocket";
    }
    return "?";
}

std::string_view Name(EventID v) {
    switch (v) {
        case EventID::None:
            return "None";
        case EventID::Coin:
            return "Coin";
        case EventID::Sound:
            return "Sound";
        case EventID::Music:
            return "Music";
        case EventID::Bullet:
            return "Bullet";
        case EventID::Disable:
            return "Disable";
        case EventID::BulletEnemy:
            return "BulletEnemy";
    }
    return "?";
}

std::optional<TypeBonus> TypeBonusFromName(std::string_view name) {
    // Searching through Name keeps both directions in step. The match is exact, including case:
    // "Rocket" gives TypeBonus::Rocket, while "rocket", an empty name or "?" gives nullopt.
    for (TypeBonus b : kAllBonuses)
        if (Name(b) == name) return b;
    return std::nullopt;
}

}  // namespace game
