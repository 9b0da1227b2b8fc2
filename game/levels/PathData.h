#pragma once
// A waypoint path asset (Paths/<name>.json): the polyline that path-wave enemies follow, in world units.
// The polyline holds 20 line points per control segment (segment k starts at index 20 * k) followed by the
// final end point; the follower's start search relies on that layout.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

// How the line points were drawn between the control points. Authoring only; not used at run time.
enum class PathLineType : int32_t { Straight = 0, CatmullRomCurve = 1, BezierCurve = 2 };

inline constexpr int kLinePointsPerSegment = 20;
// Bounds of a path asset, far beyond any drawn path: 1000 segments, points within 100 world units.
inline constexpr std::size_t kMaxPathPoints = 1000 * kLinePointsPerSegment + 1;
inline constexpr float kMaxPathCoordinate = 100.0f;

struct PathData {
    bool bShowPath = false;                          // authoring display flag; not read at run time
    std::vector<engine::Vec3> linePoints;            // what followers traverse
    std::vector<engine::Vec3> points;                // the control waypoints the polyline was drawn from
    PathLineType lineType = PathLineType::Straight;  // authoring only

    // First and last line point; the origin for an empty path.
    engine::Vec3 startPoint() const { return linePoints.empty() ? engine::Vec3{} : linePoints.front(); }
    engine::Vec3 endPoint() const { return linePoints.empty() ? engine::Vec3{} : linePoints.back(); }
};

// Reads a path asset: {"bShowPath": false, "points": [[x, y, z], ...], "linePoints": [...], "lineType": 1}.
// Missing fields keep their defaults; more than kMaxPathPoints points, or a point beyond kMaxPathCoordinate,
// is an error. On a wrong type or a malformed value returns false with the field path
// in `error` (e.g. `linePoints[4][1]: expected a number, got "x"`); `out` is then left unchanged.
bool ReadPathData(const nlohmann::json& j, PathData& out, std::string& error);

}  // namespace game
