/*
 * Reads a waypoint path from JSON, refusing paths with too many points or with points far outside
 * the field. The bounds are applied while the lists are read, and the result reaches the caller
 * only when the whole asset is good.
 */
#include "game/levels/PathData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/levels/LevelJson.h"

namespace game {

using nlohmann::json;
using namespace leveljson;

namespace {

// A follower sent a million world units away never comes back into the field, and its wave never ends.
bool ReadWorldPoint(const json& v, std::string_view p, engine::Vec3& o, std::string& e) {
    if (!ReadVec3(v, p, o, e)) return false;
    // Each axis is tested by itself: 100 passes, -100.5 fails. The point is already in `o` by
    // then, which does no harm because ReadPathData collects into a local.
    if (std::fabs(o.x) > kMaxPathCoordinate || std::fabs(o.y) > kMaxPathCoordinate ||
        std::fabs(o.z) > kMaxPathCoordinate) {
        return Fail(e, p,
                    "lies beyond " + std::to_string(static_cast<int>(kMaxPathCoordinate)) +
                        " world units (the play field is about -3.6..3.6 by -6.4..6.4)");
    }
    return true;
}

bool ReadPathPoints(const json& v, std::string_view p, std::vector<engine::Vec3>& o, std::string& e) {
    // Counting before reading spares the work of parsing an oversized list: 20001 points pass,
    // 20002 do not. A value that is no array is left for ReadList to handle.
    if (v.is_array() && v.size() > kMaxPathPoints) {
        return Fail(
            e, p,
            std::to_string(v.size()) + " points; a path holds at most " + std::to_string(kMaxPathPoints));
    }
    return ReadList(v, p, o, e, ReadWorldPoint);
}

bool ReadLineType(const json& value, std::string_view path, PathLineType& out, std::string& error) {
    int32_t v = 0;
    if (!ReadInt(value, path, v, error)) return false;
    // Checked before the cast so that only the three named line types come out.
    if (v < 0 || v > 2) {
        return Fail(error, path,
                    std::to_string(v) + " is not a line type (0 Straight, 1 CatmullRomCurve, 2 BezierCurve)");
    }
    out = static_cast<PathLineType>(v);
    return true;
}

}  // namespace

bool ReadPathData(const json& j, PathData& out, std::string& error) {
    if (!ExpectObject(j, "", error)) return false;
    PathData p;
    if (!ReadField(j, "", "bShowPath", p.bShowPath, error, ReadBool) ||
        !ReadField(j, "", "linePoints", p.linePoints, error, ReadPathPoints) ||
        !ReadField(j, "", "points", p.points, error, ReadPathPoints) ||
        !ReadField(j, "", "lineType", p.lineType, error, ReadLineType)) {
        return false;
    }
    out = std::move(p);
    return true;
}

}  // namespace game
