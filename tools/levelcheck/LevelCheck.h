#pragma once
// The level validator: the rules the game's loader applies to a level (game/levels/LevelRules.h), with the
// template tables the game builds, plus the checks for slips the game would play anyway (unknown fields, two
// enemies in one cell, path layouts, gaps in the level numbering). Every failure is one line naming the
// file, the wave (1-based) and the field, e.g.
//   Maps/Map3.json: wave 2: Bonus: needs at least 3 entries when Bonus[1] > 0
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/levels/LevelRules.h"

namespace game::levelcheck {

// Checks one level held in memory; `file` labels the messages ("Maps/Map3.json").
std::vector<std::string> CheckLevel(const nlohmann::json& level, std::string_view file,
                                    const LevelTemplates& templates, const PathProbe& paths);

// Checks one path asset held in memory; `file` labels the messages ("Paths/swoop_left.json"). The level
// map's path (`onMap`) climbs the whole scrolling map, so only its width is held to the play field's.
std::vector<std::string> CheckPath(const nlohmann::json& path, std::string_view file, bool onMap = false);

// The path the level select map is drawn along, in Paths/.
inline constexpr char kLevelMapPath[] = "LevelMap";

struct Report {
    std::vector<std::string> failures;
    int levels = 0;
    int paths = 0;
};

// Checks every Maps/Map*.json and Paths/*.json under `assetsDir`, and that the levels are numbered
// Map1 .. MapN without gaps, against the kinds `templates` says the game can spawn.
Report CheckAssets(const std::filesystem::path& assetsDir, const LevelTemplates& templates);

}  // namespace game::levelcheck
