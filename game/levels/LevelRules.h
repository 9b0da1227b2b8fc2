#pragma once
// The rules a level must meet before the game plays it. The level loader refuses a level that breaks one
// (one message, back to the level select) and tools/levelcheck reports every break of the same rules, so a
// level that passes the validator is a level the game plays to its end. The limits are written up in
// assets/Maps/README.md; keep the two in step.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "game/levels/MapData.h"

namespace game {

namespace levellimits {
inline constexpr int kMaxWaves = 50;            // waves per level
inline constexpr int kMaxEnemiesPerWave = 120;  // over all groups of one wave
inline constexpr int kMaxBonusDraws = 30;       // Bonus[1], the most bonus carriers drawn in a wave
inline constexpr int kMaxBonusKinds = 16;       // Bonus entries from index 2 on
inline constexpr int kMaxMarkers = 16;          // posSafe and posUnSafe, each
inline constexpr int kMaxWidth = 16;            // grid columns
inline constexpr int kMaxRow = 16;              // grid rows (dy) below the top one
inline constexpr float kMaxDistance = 2.0f;     // grid cell spacing, world units
inline constexpr float kMaxTime = 20.0f;        // grid entry time parameter
inline constexpr float kMaxSpeed = 30.0f;       // path and meteor speed
inline constexpr float kMaxDelay = 60.0f;       // seconds before an enemy appears
inline constexpr int kMaxHealth = 100000;       // an enemy's starting health
}  // namespace levellimits

// What the game can spawn: for every kind value, whether the loader holds a template for it. Read from the
// loader's own template lists, so a kind counts as soon as its template is built.
struct LevelTemplates {
    std::vector<bool> enemy;      // by TypeEnemy value: grid and path waves (arrEnemy)
    std::vector<bool> meteor;     // by TypeEnemy value: meteor waves (arrThienThach)
    std::vector<bool> boss;       // by TypeBoss value (arrBoss)
    std::vector<bool> spaceShip;  // by TypeEnemy value: a wave's SpaceShips (arrEnemy, space-ship templates)
    bool missile = true;  // the director can launch homing missiles (the kinds that fire them need it)

    static LevelTemplates Of(const std::vector<engine::Node*>& arrEnemy,
                             const std::vector<engine::Node*>& arrThienThach,
                             const std::vector<engine::Node*>& arrBoss, bool missile);
    static bool Has(const std::vector<bool>& table, int value) {
        return value >= 0 && static_cast<std::size_t>(value) < table.size() &&
               table[static_cast<std::size_t>(value)];
    }
    // The values with a template, for messages: "0-10, 14-20", or "none".
    static std::string Values(const std::vector<bool>& table);
};

// Says whether the path asset "Paths/<name>" can be followed: empty when it can, otherwise why not.
using PathProbe = std::function<std::string(std::string_view name)>;

struct LevelProblem {
    int wave = 0;       // 1-based; 0 for the level as a whole
    std::string field;  // "typeBoss", "Time", "Grid[0].listEnemy[3].Type"
    std::string what;
    // "Maps/Map3.json: wave 2: Time: ..." (no wave part for the level as a whole).
    std::string Text(std::string_view file) const;
};

// Every break of the rules, in wave order. Unknown path names and missing templates are reported once per
// wave, however many enemies share them.
std::vector<LevelProblem> CheckLevelRules(const MapData& map, const LevelTemplates& templates,
                                          const PathProbe& paths);

// A level reader error ("lsInfo[2].Grid[0].listEnemy[3].Health: what") as "wave 3: Grid[0]...: what".
std::string LevelReaderMessage(const std::string& readerError);

}  // namespace game
