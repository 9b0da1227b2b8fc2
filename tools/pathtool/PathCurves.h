#pragma once
// The curve maths behind the path tool: turns control points into the line points of a path asset, 20 per
// control segment (segment k starts at index 20 * k) plus the final end point, so the last line point is the
// last control point.
//
// - Straight: evenly spaced points on each segment.
// - Catmull-Rom: the centripetal kind (alpha 0.5), through every control point; it never loops or cusps
//   inside a segment. Open ends get a mirrored phantom neighbour; a closed path wraps its neighbours.
// - Bezier: control points in groups anchor, handle, handle, anchor, handle, handle, anchor, ... (3k + 1
//   points). Each cubic spans three control segments and is sampled 60 times evenly in its parameter, so the
//   anchors land on indices 60 * j and the 20-per-segment layout still holds.
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/levels/PathData.h"

namespace game::pathtool {

engine::Vec3 CatmullRomPoint(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, float t);
engine::Vec3 BezierPoint(engine::Vec3 a, engine::Vec3 h1, engine::Vec3 h2, engine::Vec3 b, float t);

// `closed` tells the Catmull-Rom sampler that the last control point repeats the first, so the curve is
// smooth through the seam. Returns an empty list and sets `error` when the points do not fit the type
// (fewer than two points; a Bezier count that is not 3k + 1).
std::vector<engine::Vec3> BuildLinePoints(PathLineType type, std::span<const engine::Vec3> controls,
                                          bool closed, std::string& error);

}  // namespace game::pathtool
