#pragma once
// The level validator. The game trusts its level data; these checks are what that trust rests on. Every
// failure is one line naming the file, the wave (1-based) and the field, e.g.
//   Maps/Map3.json: wave 2: Bonus: needs at least 3 entries when Bonus[1] > 0
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game::levelcheck {

// Says whether the path asset "Paths/<name>" can be used: empty when it can, otherwise why not.
using PathProbe = std::function<std::string(std::string_view name)>;

// Checks one level held in memory; `file` labels the messages ("Maps/Map3.json").
std::vector<std::string> CheckLevel(const nlohmann::json& level, std::string_view file,
                                    const PathProbe& paths);

// Checks one path asset held in memory; `file` labels the messages ("Paths/swoop_left.json").
std::vector<std::string> CheckPath(const nlohmann::json& path, std::string_view file);

struct Report {
    std::vector<std::string> failures;
    int levels = 0;
    int paths = 0;
};

// Checks every Maps/Map*.json and Paths/*.json under `assetsDir`, and that the levels are numbered
// Map1 .. MapN without gaps.
Report CheckAssets(const std::filesystem::path& assetsDir);

}  // namespace game::levelcheck
