/*
 * Turns a JSON path source into path assets, and compares finished assets. ReadPathSource fills a
 * PathSource, BuildPaths closes and mirrors its control points and samples them through
 * BuildLinePoints, and FormatPathAsset prints the resulting PathData. ComparePaths takes two
 * assets and describes their first mismatch. Failures in reading and building come back as false
 * with the reason in `error`.
 */
#include "tools/pathtool/PathSource.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "game/levels/LevelJson.h"
#include "tools/pathtool/PathCurves.h"

namespace game::pathtool {

using engine::Vec3;
using nlohmann::json;
using namespace leveljson;

namespace {

// Names are matched exactly, case included, so "bezier" is an error. Anything that is not a string
// has to read as an integer.
bool ReadSourceLineType(const json& value, std::string_view path, PathLineType& out, std::string& error) {
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (name == "Straight") {
            out = PathLineType::Straight;
        } else if (name == "CatmullRom" || name == "CatmullRomCurve") {
            out = PathLineType::CatmullRomCurve;
        } else if (name == "Bezier" || name == "BezierCurve") {
            out = PathLineType::BezierCurve;
        } else {
            return Fail(error, path,
                        "unknown line type " + Describe(value) + " (Straight, CatmullRom, Bezier)");
        }
        return true;
    }
    int32_t v = 0;
    if (!ReadInt(value, path, v, error)) return false;
    // The range check must come before the cast, which would accept any integer without complaint.
    if (v < 0 || v > 2) return Fail(error, path, std::to_string(v) + " is not a line type (0, 1, 2)");
    out = static_cast<PathLineType>(v);
    return true;
}

// Fixes the element reader, so that the list reader has the four-argument shape ReadField is given
// for the other fields.
bool ReadVec3List(const json& v, std::string_view p, std::vector<Vec3>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadVec3);
}

std::string FormatNumber(float value) {
    // 2.50004 rounds to 2.5, prints as "2.5000" and is trimmed to "2.5".
    double v = std::round(static_cast<double>(value) * 1e4) / 1e4;
    if (v == 0.0) v = 0.0;  // no "-0"
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    // A whole number loses its point too: "7.0000" becomes "7." and then "7".
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string FormatPoint(Vec3 p) {
    return "[" + FormatNumber(p.x) + ", " + FormatNumber(p.y) + ", " + FormatNumber(p.z) + "]";
}

// `last` leaves out the comma after the list, because JSON allows none before the closing brace.
// An empty list stays on one line as "[]".
void AppendPointList(std::string& out, std::string_view key, const std::vector<Vec3>& points, bool last) {
    out += "  \"";
    out += key;
    out += "\": [";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += FormatPoint(points[i]);
    }
    out += points.empty() ? "]" : "\n  ]";
    out += last ? "\n" : ",\n";
}

// Sizes are compared first, so the loop can index both lists. The tolerance holds for each axis
// separately, not for the distance, and a difference equal to it still passes.
std::string ComparePointLists(std::string_view key, const std::vector<Vec3>& a, const std::vector<Vec3>& b,
                              float tolerance) {
    if (a.size() != b.size()) {
        return std::string(key) + ": " + std::to_string(a.size()) + " points against " +
               std::to_string(b.size());
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vec3 d = a[i] - b[i];
        if (std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance || std::fabs(d.z) > tolerance) {
            return std::string(key) + "[" + std::to_string(i) + "]: " + FormatPoint(a[i]) + " against " +
                   FormatPoint(b[i]);
        }
    }
    return {};
}

}  // namespace

// Reads into a local and moves it to `out` at the very end, so a failed read leaves `out` as it
// was.
bool ReadPathSource(const json& j, PathSource& out, std::string& error) {
    if (!ExpectObject(j, "", error)) return false;
    PathSource s;
    if (!ReadField(j, "", "lineType", s.lineType, error, ReadSourceLineType) ||
        !ReadField(j, "", "closed", s.closed, error, ReadBool) ||
        !ReadField(j, "", "bShowPath", s.bShowPath, error, ReadBool) ||
        !ReadField(j, "", "mirror", s.mirror, error, ReadString) ||
        !ReadField(j, "", "points", s.points, error, ReadVec3List)) {
        return false;
    }
    // Without this pass a misspelt key such as "miror" would be dropped silently and the path
    // built without its twin. A new source field must be added to this list as well as read above.
    for (const auto& [key, value] : j.items()) {
        if (key != "lineType" && key != "closed" && key != "bShowPath" && key != "mirror" &&
            key != "points") {
            return Fail(error, key, "unknown field (lineType, closed, mirror, bShowPath, points)");
        }
    }
    out = std::move(s);
    return true;
}

bool BuildPaths(std::string_view name, const PathSource& source, std::vector<NamedPath>& out,
                std::string& error) {
    std::vector<Vec3> controls = source.points;
    // A, B, C becomes A, B, C, A. For a closed Bezier this turns 3k listed points into the 3k + 1
    // that BuildLinePoints requires.
    if (source.closed) {
        if (controls.size() < 3) return Fail(error, "points", "a closed path needs at least 3 points");
        controls.push_back(controls.front());
    }
    // Runs after the closing point is added, so a closed source that already repeats its first
    // point is refused: A, B, C, A grows to five points and fails at points[4]. Bezier is exempt,
    // since a handle may lie on its anchor.
    for (std::size_t i = 1; i < controls.size(); ++i) {
        if (Vec3::Distance(controls[i - 1], controls[i]) < 1e-4f &&
            source.lineType != PathLineType::BezierCurve) {
            return Fail(error, ItemPath("points", i), "repeats the point before it");
        }
    }
    auto make = [&](std::string pathName, std::vector<Vec3> points) {
        std::string why;
        PathData data;
        data.bShowPath = source.bShowPath;
        data.lineType = source.lineType;
        // Must come before the move below, because the sampler reads `points`.
        data.linePoints = BuildLinePoints(source.lineType, points, source.closed, why);
        data.points = std::move(points);
        // A successful build holds at least the final control point, so an empty list can only
        // mean an error.
        if (data.linePoints.empty()) return Fail(error, "points", why);
        out.push_back({std::move(pathName), std::move(data)});
        return true;
    };
    // Passes a copy, as the mirror twin still needs `controls`. The path is appended to `out`
    // before the mirror is checked, so a caller that gets false must discard what `out` holds.
    if (!make(std::string(name), controls)) return false;
    if (!source.mirror.empty()) {
        if (source.mirror == name) return Fail(error, "mirror", "names the path itself");
        // Flips the control points and samples again, so both lists of the twin are mirrored: x =
        // -4.5 becomes 4.5.
        for (Vec3& p : controls) p.x = -p.x;
        if (!make(source.mirror, std::move(controls))) return false;
    }
    return true;
}

// Written by hand to fix the key order and the one-point-per-line layout. Nothing needs escaping,
// since the values are only numbers and a bool.
std::string FormatPathAsset(const PathData& path) {
    std::string out = "{\n";
    out += "  \"bShowPath\": ";
    out += path.bShowPath ? "true" : "false";
    out += ",\n  \"lineType\": " + std::to_string(static_cast<int>(path.lineType)) + ",\n";
    AppendPointList(out, "points", path.points, false);
    AppendPointList(out, "linePoints", path.linePoints, true);
    out += "}\n";
    return out;
}

std::string ComparePaths(const PathData& a, const PathData& b, float tolerance) {
    if (a.bShowPath != b.bShowPath) return "bShowPath differs";
    if (a.lineType != b.lineType) {
        return "lineType: " + std::to_string(static_cast<int>(a.lineType)) + " against " +
               std::to_string(static_cast<int>(b.lineType));
    }
    // Control points go first, so an edited source is reported by the point that moved and not by
    // the samples that followed it.
    if (std::string d = ComparePointLists("points", a.points, b.points, tolerance); !d.empty()) return d;
    return ComparePointLists("linePoints", a.linePoints, b.linePoints, tolerance);
}

}  // namespace game::pathtool
