/*
 * Samples control points into the polyline of a path. BuildLinePoints walks the control segments
 * of the chosen line type and passes each one to AppendSegment as a function of t, then pushes the
 * last control point once. CatmullRomPoint and BezierPoint depend only on their arguments, so
 * segments can be evaluated in any order. An empty result means failure, with the reason in
 * `error`.
 */
#include "tools/pathtool/PathCurves.h"

#include <cmath>

namespace game::pathtool {

using engine::Vec3;

namespace {

// Knot step of the centripetal parameterisation. Coincident points would give a zero step and divide by
// zero; a unit step there degrades that span to the uniform kind instead.
float KnotStep(Vec3 a, Vec3 b) {
    // The square root is what makes the knots centripetal: points 4 units apart are 2 knots apart.
    // The threshold applies to the root, so only distances below 1e-8 take the unit step.
    const float step = std::sqrt(Vec3::Distance(a, b));
    return step < 1e-4f ? 1.0f : step;
}

// Interpolates from a at ta to b at tb, and extrapolates when t lies outside that interval, as the
// outer pairs of the pyramid need. ta and tb must differ.
Vec3 Blend(Vec3 a, Vec3 b, float ta, float tb, float t) {
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// t stops one step short of 1, so a segment's end is not stored twice; with 20 samples the last t
// is 0.95.
void AppendSegment(std::vector<Vec3>& out, auto&& pointAt, int samples) {
    for (int i = 0; i < samples; ++i)
        out.push_back(pointAt(static_cast<float>(i) / static_cast<float>(samples)));
}

}  // namespace

Vec3 CatmullRomPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    // Barry and Goldman's pyramid over the centripetal knots t0 .. t3; the span of interest is t1 .. t2.
    const float t0 = 0.0f;
    const float t1 = t0 + KnotStep(p0, p1);
    const float t2 = t1 + KnotStep(p1, p2);
    const float t3 = t2 + KnotStep(p2, p3);
    // Maps t = 0 to p1 and t = 1 to p2; p0 and p3 only shape the tangents.
    const float u = t1 + (t2 - t1) * t;
    const Vec3 a1 = Blend(p0, p1, t0, t1, u);
    const Vec3 a2 = Blend(p1, p2, t1, t2, u);
    const Vec3 a3 = Blend(p2, p3, t2, t3, u);
    const Vec3 b1 = Blend(a1, a2, t0, t2, u);
    const Vec3 b2 = Blend(a2, a3, t1, t3, u);
    return Blend(b1, b2, t1, t2, u);
}

Vec3 BezierPoint(Vec3 a, Vec3 h1, Vec3 h2, Vec3 b, float t) {
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float s = 1.0f - t;
    return a * (s * s * s) + h1 * (3 * s * s * t) + h2 * (3 * s * t * t) + b * (t * t * t);
}

std::vector<Vec3> BuildLinePoints(PathLineType type, std::span<const Vec3> c, bool closed,
                                  std::string& error) {
    const std::size_t n = c.size();
    std::vector<Vec3> out;
    if (n < 2) {
        error = "a path needs at least 2 control points, got " + std::to_string(n);
        return out;
    }
    constexpr int kPer = kLinePointsPerSegment;
    switch (type) {
        case PathLineType::Straight:
            for (std::size_t k = 0; k + 1 < n; ++k) {
                AppendSegment(
                    out, [&](float t) { return Vec3::Lerp(c[k], c[k + 1], t); }, kPer);
            }
            break;
        case PathLineType::CatmullRomCurve:
            for (std::size_t k = 0; k + 1 < n; ++k) {
                // A closed path repeats its first point at the end, so the wrapped neighbours skip that copy.
                const bool wrap = closed && n > 2;
                // For a closed A B C A, n is 4: the first segment takes C as its neighbour before
                // and the last takes B after. An open path starting (0, 0), (1, 2) gets the
                // phantom (-1, -2).
                const Vec3 before = k > 0 ? c[k - 1] : (wrap ? c[n - 2] : c[0] * 2.0f - c[1]);
                const Vec3 after = k + 2 < n ? c[k + 2] : (wrap ? c[1] : c[n - 1] * 2.0f - c[n - 2]);
                AppendSegment(
                    out,
                    [&](float t) {
                        // Returning the control point itself at t = 0 keeps it exact, free of the
                        // evaluator's rounding.
                        return t == 0.0f ? c[k] : CatmullRomPoint(before, c[k], c[k + 1], after, t);
                    },
                    kPer);
            }
            break;
        case PathLineType::BezierCurve:
            // Four points make one cubic and 60 samples; five would leave a handle without its
            // anchor.
            if ((n - 1) % 3 != 0) {
                error =
                    "a Bezier path needs 3k + 1 control points (anchor, handle, handle, anchor, ...), got " +
                    std::to_string(n);
                return out;
            }
            for (std::size_t k = 0; k + 3 < n; k += 3) {
                AppendSegment(
                    out,
                    [&](float t) {
                        return t == 0.0f ? c[k] : BezierPoint(c[k], c[k + 1], c[k + 2], c[k + 3], t);
                    },
                    3 * kPer);
            }
            break;
        default:
            error = "unknown line type " + std::to_string(static_cast<int>(type));
            return out;
    }
    out.push_back(c[n - 1]);
    return out;
}

}  // namespace game::pathtool
