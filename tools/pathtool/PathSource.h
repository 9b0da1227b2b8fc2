#pragma once
// Path sources (tools/paths/<name>.json) and the assets made from them (assets/Paths/<name>.json).
//
// A source:
//   {
//     "lineType": "CatmullRom",        // "Straight", "CatmullRom", "Bezier" (or 0, 1, 2); default Straight
//     "closed": false,                 // true: the path returns to its first point (the tool repeats it)
//     "mirror": "swoop_right",         // optional: also make this path mirrored in x under that name
//     "bShowPath": false,              // optional, copied into the asset
//     "points": [[-4.5, 7.0], [0, 2.0], ...]   // control points, world units, [x, y] or [x, y, z]
//   }
// A closed Bezier source lists 3k points (the closing anchor is added); an open one 3k + 1.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "game/levels/PathData.h"

namespace game::pathtool {

struct PathSource {
    PathLineType lineType = PathLineType::Straight;
    bool closed = false;
    bool bShowPath = false;
    std::string mirror;
    std::vector<engine::Vec3> points;
};

struct NamedPath {
    std::string name;
    PathData data;
};

// Errors name the field: `points[2]: expected [x, y] or [x, y, z], got "a"`.
bool ReadPathSource(const nlohmann::json& j, PathSource& out, std::string& error);

// The asset of a source, and its mirror twin when the source asks for one.
bool BuildPaths(std::string_view name, const PathSource& source, std::vector<NamedPath>& out,
                std::string& error);

// The text of an asset file: one point per line, numbers rounded to 1e-4, so diffs stay readable.
std::string FormatPathAsset(const PathData& path);

// Empty when both assets agree within `tolerance` on every point, flag and type; otherwise the first
// difference, e.g. "linePoints[23]: [1, 2, 0] against [1.1, 2, 0]".
std::string ComparePaths(const PathData& a, const PathData& b, float tolerance);

}  // namespace game::pathtool
