// The path tool's curve maths and asset files: the 20-points-per-segment layout the follower relies on, the
// curves passing where they should, and assets surviving a write and a read.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/levels/PathData.h"
#include "tools/pathtool/PathCurves.h"
#include "tools/pathtool/PathSource.h"

namespace game::pathtool {
namespace {

using engine::Vec3;
using nlohmann::json;

void ExpectNear(Vec3 a, Vec3 b, const std::string& label, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << label;
    EXPECT_NEAR(a.y, b.y, tolerance) << label;
    EXPECT_NEAR(a.z, b.z, tolerance) << label;
}

TEST(PathToolTest, LayoutOfLinePoints) {
    struct Case {
        const char* label;
        PathLineType type;
        bool closed;
        std::vector<Vec3> controls;
        std::size_t step;  // line points between two points the curve must pass through
    };
    const std::vector<Vec3> zigzag{{-4.5f, 7}, {-2, 3}, {0, 4.5f}, {2.5f, 1}, {4.5f, -1}};
    const std::vector<Vec3> loop{{0, 2}, {2, 0}, {0, -2}, {-2, 0}, {0, 2}};
    const Case cases[] = {
        {"straight", PathLineType::Straight, false, zigzag, 20},
        {"straight, two points", PathLineType::Straight, false, {{0, 0}, {1, 1}}, 20},
        {"catmull-rom", PathLineType::CatmullRomCurve, false, zigzag, 20},
        {"catmull-rom, closed", PathLineType::CatmullRomCurve, true, loop, 20},
        {"bezier, two cubics",
         PathLineType::BezierCurve,
         false,
         {{-4, 6}, {-4, 2}, {-1, 2}, {0, 0}, {1, -2}, {4, -2}, {4, 2}},
         60},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto line = BuildLinePoints(c.type, c.controls, c.closed, error);
        ASSERT_EQ(line.size(), 20 * (c.controls.size() - 1) + 1) << c.label << ": " << error;
        // Segment k starts at index 20 k; anchors of a Bezier sit every third control point.
        const std::size_t controlStep = c.step / 20;
        for (std::size_t k = 0; k < c.controls.size(); k += controlStep) {
            EXPECT_EQ(line[20 * k], c.controls[k]) << c.label << " control " << k;
        }
        EXPECT_EQ(line.back(), c.controls.back()) << c.label;
    }
}

TEST(PathToolTest, CurveShapes) {
    std::string error;
    // A straight segment is split evenly.
    const auto straight =
        BuildLinePoints(PathLineType::Straight, std::vector<Vec3>{{0, 0}, {2, 4}}, false, error);
    ExpectNear(straight[10], {1, 2}, "straight midpoint");
    ExpectNear(straight[5], {0.5f, 1}, "straight quarter");

    // Catmull-Rom through evenly spaced points on a line stays on that line and keeps moving forwards.
    const auto line = BuildLinePoints(PathLineType::CatmullRomCurve,
                                      std::vector<Vec3>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, false, error);
    for (std::size_t i = 1; i < line.size(); ++i) {
        EXPECT_NEAR(line[i].y, 1.0f, 1e-5f) << i;
        EXPECT_GT(line[i].x, line[i - 1].x) << i;
    }
    // The centripetal kind does not overshoot a short segment between two long ones (the uniform kind
    // loops past the short segment's ends here).
    const std::vector<Vec3> kink{{-4, 0}, {0, 0}, {0.2f, 0}, {0.2f, 4}};
    const auto sharp = BuildLinePoints(PathLineType::CatmullRomCurve, kink, false, error);
    for (int i = 20; i <= 40; ++i) {
        EXPECT_GE(sharp[i].x, -0.05f) << i;
        EXPECT_LE(sharp[i].x, 0.25f) << i;
    }

    // A closed Catmull-Rom is smooth across its seam: leaving the start and arriving back head nearly the
    // same way. Drawn open, the same points meet at a right angle.
    const std::vector<Vec3> diamond{{0, 2}, {2, 0}, {0, -2}, {-2, 0}, {0, 2}};
    auto seamTurn = [&](bool closed) {
        const auto p = BuildLinePoints(PathLineType::CatmullRomCurve, diamond, closed, error);
        const Vec3 leaving = (p[1] - p[0]).Normalized();
        const Vec3 arriving = (p[p.size() - 1] - p[p.size() - 2]).Normalized();
        return Vec3::Dot(leaving, arriving);
    };
    EXPECT_GT(seamTurn(true), 0.95f);
    EXPECT_LT(seamTurn(false), 0.2f);

    // The cubic Bezier at t = 1/2 is (a + 3 h1 + 3 h2 + b) / 8.
    const Vec3 a{0, 0}, h1{0, 4}, h2{4, 4}, b{4, 0};
    ExpectNear(BezierPoint(a, h1, h2, b, 0.5f), (a + h1 * 3 + h2 * 3 + b) / 8, "bezier midpoint");
    const auto bez =
        BuildLinePoints(PathLineType::BezierCurve, std::vector<Vec3>{a, h1, h2, b}, false, error);
    ExpectNear(bez[30], {2, 3}, "bezier line point 30");
}

TEST(PathToolTest, RejectsControlPointsThatDoNotFit) {
    std::string error;
    EXPECT_TRUE(BuildLinePoints(PathLineType::Straight, std::vector<Vec3>{{1, 1}}, false, error).empty());
    EXPECT_EQ(error, "a path needs at least 2 control points, got 1");
    EXPECT_TRUE(
        BuildLinePoints(PathLineType::BezierCurve, std::vector<Vec3>(5, Vec3{}), false, error).empty());
    EXPECT_EQ(error,
              "a Bezier path needs 3k + 1 control points (anchor, handle, handle, anchor, ...), got 5");

    const std::pair<const char*, const char*> sources[] = {
        {R"({"points": [[0, 0], [1, 1]], "colsed": true})",
         "colsed: unknown field (lineType, closed, mirror, bShowPath, points)"},
        {R"({"points": [[0, 0], [1, 1]], "lineType": "Spline"})",
         R"(lineType: unknown line type "Spline" (Straight, CatmullRom, Bezier))"},
        {R"({"points": [[0, 0], ["a", 1]]})", R"(points[1][0]: expected a number, got "a")"},
        {R"({"points": [[0, 0], [0, 0], [1, 1]]})", "points[1]: repeats the point before it"},
        {R"({"points": [[0, 0], [1, 1]], "closed": true})", "points: a closed path needs at least 3 points"},
        {R"({"points": [[0, 0], [1, 1]], "mirror": "p"})", "mirror: names the path itself"},
        {R"({"lineType": "Bezier", "points": [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]})",
         "points: a Bezier path needs 3k + 1 control points (anchor, handle, handle, anchor, ...), got 5"},
    };
    for (const auto& [text, want] : sources) {
        PathSource source;
        std::vector<NamedPath> made;
        const bool ok =
            ReadPathSource(json::parse(text), source, error) && BuildPaths("p", source, made, error);
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(error, want) << text;
    }
}

TEST(PathToolTest, MirrorTwinAndAssetRoundTrip) {
    PathSource source;
    std::string error;
    ASSERT_TRUE(ReadPathSource(json::parse(R"({"lineType": "CatmullRom", "closed": true, "mirror": "ring_r",
                                               "points": [[-2, 4], [-3.1, 1], [-1, -1.25]]})"),
                               source, error))
        << error;
    std::vector<NamedPath> made;
    ASSERT_TRUE(BuildPaths("ring_l", source, made, error)) << error;
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "ring_l");
    EXPECT_EQ(made[1].name, "ring_r");
    const PathData& left = made[0].data;
    const PathData& right = made[1].data;
    ASSERT_EQ(left.points.size(), 4u);  // the closing point is repeated
    EXPECT_EQ(left.points.back(), left.points.front());
    ASSERT_EQ(left.linePoints.size(), right.linePoints.size());
    for (std::size_t i = 0; i < left.linePoints.size(); ++i) {
        ExpectNear(right.linePoints[i], {-left.linePoints[i].x, left.linePoints[i].y},
                   "mirror " + std::to_string(i));
    }

    // What the tool writes is what the game reads, to the written precision.
    PathData back;
    ASSERT_TRUE(ReadPathData(json::parse(FormatPathAsset(left)), back, error)) << error;
    EXPECT_EQ(ComparePaths(left, back, 1e-4f), "");
    back.linePoints[23].x += 0.01f;
    EXPECT_EQ(ComparePaths(left, back, 1e-3f).rfind("linePoints[23]: ", 0), 0u);
}

}  // namespace
}  // namespace game::pathtool
