/*
 * Provides vectors, colours and scalar helpers that work by value and keep no state. The ==
 * operators compare components exactly, while Approximately and ApproxEqual allow for rounding.
 * Interpolation does not clamp its factor, so callers that need to stay between the ends pass it
 * through Clamp01 first.
 */
#pragma once
// Small value types shared by the whole engine and game: plain data, no behaviour beyond arithmetic.
#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this: 90 becomes about 1.5708.
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 57.29578f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing: (3, 4) gives 25, to be tested against a squared
    // limit.
    constexpr float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float l = Length();
        // A vector no longer than 1e-5 yields zero instead of a division by almost nothing, so the
        // result is not guaranteed to have length 1.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Explicit, so a 2D value never turns into a 3D one at z = 0 unnoticed.
    constexpr explicit Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    // With t = 1.5, going from x = 0 to x = 10 gives 15.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Moves from a towards b by at most maxDelta without overshooting.
    static Vec3 MoveTowards(Vec3 a, Vec3 b, float maxDelta) {
        Vec3 d = b - a;
        float len = d.Length();
        // Returning `b` itself makes arrival exact, so a caller can test for it with ==. The
        // second test prevents a division by zero when the points coincide and maxDelta is
        // negative.
        if (len <= maxDelta || len < 1e-9f) return b;
        // From x = 0 towards 10 with maxDelta 3 this gives 3; from 9 the test above already
        // returned 10. A negative maxDelta moves away from `b`.
        return a + d / len * maxDelta;
    }
};

struct Color {
    // A default colour is opaque white, equal to White().
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        // Alpha is blended like the other channels, without premultiplying.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude but never drops below 8e-6, so values near
    // zero can still match. Around 1000 it is about 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// The "approximate vector equality" the engine uses: squared distance below 1e-10.
inline bool ApproxEqual(Vec2 a, Vec2 b) {
    return (a - b).SqrLength() < 1e-10f;
}
// This amounts to a distance below 1e-5 and, unlike Approximately, does not grow with the
// coordinates. A gap of 0.000005 passes and one of 0.00002 does not.
inline bool ApproxEqual(Vec3 a, Vec3 b) {
    return (a - b).SqrLength() < 1e-10f;
}

}  // namespace engine
