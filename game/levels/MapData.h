#pragma once
// The level records: one level (MapData) is a list of waves (InfoMap), each wave a list of enemy groups
// (GroupEnemy) of enemy slots (InfoEnemy). Level assets live at Maps/Map<n>.json and use these field names
// as their keys. Nothing in the game writes these records after loading.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/Types.h"

namespace game {

// One enemy slot of a wave.
struct InfoEnemy {
    TypeEnemy Type = TypeEnemy::Enemy1;  // indexes the enemy (or meteor) template list
    int32_t Health = 0;
    int32_t dx = 0;     // grid column, 0 = leftmost
    int32_t dy = 0;     // grid row, 0 = top, rows go down the screen
    float Delay = 0;    // seconds from the wave's spawn step to this enemy's appearance
    float Speed = 0;    // not read by the game
    int32_t Arrow = 0;  // side, normally 1 or -1
};

// Groups only order the enemies of a wave.
struct GroupEnemy {
    std::vector<InfoEnemy> listEnemy;
};

// One wave.
struct InfoMap {
    std::optional<std::string> TextWave;
    int32_t Width = 0;   // grid columns
    int32_t row = 0;     // not read by the game
    int32_t column = 0;  // not read by the game
    // -1: not a meteor wave; else the meteors' entry side: 1 falls straight down, 2 slants in from the right,
    // 3 from the left (see IsMeteorSide).
    int32_t idThienThach = 0;
    std::vector<engine::Vec3> posSafe;
    std::vector<engine::Vec3> posUnSafe;
    int32_t TypeSort = 0;        // grid entry shape: 0, 1, 2 curved entries, anything else the side entry
    float Distance = 0;          // grid cell spacing in world units
    std::vector<int32_t> Bonus;  // [least draws, most draws, TypeBullet values a carrier may hold...]
    float Time = 0;              // grid waves: an entry flight lasts Time / 0.54 seconds
    float Speed = 0;  // path waves: follow speed (doubled when applied); meteor waves: speed factor
    std::vector<std::string>
        namePath;              // [0] == "" makes a grid wave; else [0] for Arrow -1, [1] for the rest
    engine::Vec2 posStart;     // start point of grid entries
    bool rotation = false;     // path waves: followers face their direction of travel
    int32_t Count = 0;         // bonus carriers are drawn among this many enemies
    bool Loop = false;         // path waves: loop the path forever instead of running it once
    bool isFreeStyle = false;  // not read by the game
    std::optional<std::vector<GroupEnemy>> Grid;  // absent until the asset supplies it
    // Space ships of the wave, one entry each (its Type names a space-ship template, its slot, side, health
    // and delay as for any enemy). They spawn with the wave whatever its kind and are numbered for the bonus
    // draw after the enemies of Grid.
    std::vector<InfoEnemy> SpaceShips;
};

// One level.
struct MapData {
    std::vector<InfoMap> lsInfo;
    bool haveBoss = false;
    TypeBoss typeBoss = TypeBoss::Boss1;  // used only when haveBoss is true
    bool pet = false;                     // the pet drone flies beside the ship in this level
};

// The entry sides a meteor wave may name in idThienThach (1, 2, 3).
bool IsMeteorSide(int32_t idThienThach);

// Reads a level asset. Missing (or null) fields keep the defaults above; unknown fields are ignored.
// On a wrong type or a malformed value returns false and names the field path in `error`, e.g.
// `lsInfo[2].Grid[0].listEnemy[3].Health: expected a number, got "abc"`; `out` is then left unchanged.
bool ReadMapData(const nlohmann::json& j, MapData& out, std::string& error);
bool ReadInfoMap(const nlohmann::json& j, InfoMap& out, std::string& error);

// Counts the enemies of a wave over all its groups (0 when Grid is absent).
std::size_t EnemyCount(const InfoMap& wave);

}  // namespace game
