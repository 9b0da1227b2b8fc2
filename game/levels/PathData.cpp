#include "game/levels/PathData.h"

#include <nlohmann/json.hpp>

#include "game/levels/LevelJson.h"

namespace game {

using nlohmann::json;
using namespace leveljson;

namespace {

bool ReadVec3List(const json& v, std::string_view p, std::vector<engine::Vec3>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadVec3);
}

bool ReadLineType(const json& value, std::string_view path, PathLineType& out, std::string& error) {
    int32_t v = 0;
    if (!ReadInt(value, path, v, error)) return false;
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
        !ReadField(j, "", "linePoints", p.linePoints, error, ReadVec3List) ||
        !ReadField(j, "", "points", p.points, error, ReadVec3List) ||
        !ReadField(j, "", "lineType", p.lineType, error, ReadLineType)) {
        return false;
    }
    out = std::move(p);
    return true;
}

}  // namespace game
