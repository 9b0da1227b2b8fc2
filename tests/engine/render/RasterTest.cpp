// The rasteriser's pixels, exactly: each case draws a few hundred quads of one kind (filtered or sharp,
// wrapped, tinted, additive, solid, clipped) from a fixed seed and compares a hash of the whole target with
// the one the rasteriser drew before its spans were made faster. Any change of a single pixel shows here; the
// software pictures are promised to stay identical, so a new hash is a decision, never a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/render/Raster.h"
#include "tests/ReadableNames.h"

namespace engine::raster {
namespace {

// Deterministic numbers, independent of the engine's random source.
class Lcg {
  public:
    explicit Lcg(uint64_t seed) : s_(seed) {}
    uint32_t Next() {
        s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s_ >> 33);
    }
    float Range(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() % 100000) / 100000.0f;
    }

  private:
    uint64_t s_;
};

// A sprite-like picture: a soft-edged blob with a hole, clear corners, some half-clear texels and colour
// that changes across it, so that filtering, clear runs and opaque runs all occur.
Image Blob(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp((0.95f - d) / 0.15f, 0.0f, 1.0f);
            if (d < 0.25f) a *= 0.3f;  // a see-through window
            auto alpha = static_cast<uint32_t>(std::lround(a * 255));
            uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, w - 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, h - 1));
            uint32_t b = static_cast<uint32_t>((x ^ y) & 255);
            px[static_cast<size_t>(y * w + x)] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    Image img;
    FromStraightArgb(img, px.data(), w, h, w * 4);
    return img;
}

// Every texel solid (a sky, a panel).
Image Solid(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y * w + x)] = 0xFF000000u | static_cast<uint32_t>((x * 7) & 255) << 16 |
                                                 static_cast<uint32_t>((y * 5) & 255) << 8 |
                                                 static_cast<uint32_t>((x + y) & 255);
    Image img;
    FromStraightArgb(img, px.data(), w, h, w * 4);
    return img;
}

enum class Shape { Rotated, Exact, Flipped, Wrapped, Scrolled };

struct Case {
    const char* name;
    Shape shape;
    bool tinted;
    Blend blend;
    int picture;                        // 0 blob, 1 solid, 2 none (a solid quad of the tint)
    uint64_t vectorHash, portableHash;  // as the SSE2 spans and the plain C++ ones draw it
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

uint64_t Fnv(const std::vector<uint32_t>& px) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : px)
        for (int k = 0; k < 4; ++k) {
            h ^= (p >> (8 * k)) & 255;
            h *= 1099511628211ull;
        }
    return h;
}

uint64_t DrawCase(const Case& c) {
    constexpr int kW = 331, kH = 419;  // odd sizes, so no row lines up with a power of two
    std::vector<uint32_t> px(static_cast<size_t>(kW * kH));
    Target t{px.data(), kW, kH, kW, 0, 0, kW, kH};
    Fill(t, 0xFF102030u);
    // A clip rectangle short of the target on every side, as a letterboxed frame has.
    t.clipX0 = 7, t.clipY0 = 5, t.clipX1 = kW - 9, t.clipY1 = kH - 4;
    const Image blob = Blob(37, 29), solid = Solid(23, 31);
    const Image* pictures[] = {&blob, &solid, nullptr};
    const Image* img = pictures[c.picture];
    Lcg rnd(0x5eed + static_cast<uint64_t>(c.shape) * 31 + (c.tinted ? 7 : 0) +
            (c.blend == Blend::Add ? 3 : 0) + static_cast<uint64_t>(c.picture) * 101);
    for (int i = 0; i < 400; ++i) {
        Quad q;
        float cx = rnd.Range(-30, kW + 30), cy = rnd.Range(-30, kH + 30);
        float w = img ? static_cast<float>(img->w) : 20, h = img ? static_cast<float>(img->h) : 12;
        switch (c.shape) {
            case Shape::Rotated:
            case Shape::Flipped:
            case Shape::Wrapped: {
                float angle = rnd.Range(0, 6.2831853f), scale = rnd.Range(0.3f, 2.5f);
                float cs = std::cos(angle) * scale, sn = std::sin(angle) * scale;
                float sx = rnd.Range(0.6f, 1.4f);
                q.ax = w * cs * sx, q.ay = w * sn * sx;
                q.bx = -h * sn, q.by = h * cs;
                break;
            }
            case Shape::Exact:
            case Shape::Scrolled:
                // One texel per pixel, at whole and at fractional positions.
                q.ax = w, q.by = h;
                if (i % 2) cx = std::round(cx), cy = std::round(cy);
                break;
        }
        q.ox = cx - (q.ax + q.bx) / 2, q.oy = cy - (q.ay + q.by) / 2;
        if (c.shape == Shape::Flipped) {
            if (i % 2) q.u0 = 1, q.du = -1;
            if (i % 3) q.v0 = 1, q.dv = -1;
        }
        if (c.shape == Shape::Wrapped || c.shape == Shape::Scrolled) {
            q.wrap = true;
            q.u0 = rnd.Range(-2, 2), q.v0 = rnd.Range(-2, 2);
            q.du = rnd.Range(0.5f, 3), q.dv = rnd.Range(0.5f, 3);
            if (c.shape == Shape::Scrolled) q.du = 1, q.dv = 1;
        }
        Color tint{1, 1, 1, 1};
        if (c.tinted || !img) tint = {rnd.Range(0, 1), rnd.Range(0, 1), rnd.Range(0, 1), rnd.Range(0.1f, 1)};
        if (c.tinted && i % 4 == 0) tint.a = 1;
        DrawQuad(t, img, q, tint, c.blend);
    }
    return Fnv(px);
}

class RasterPixels : public ::testing::TestWithParam<Case> {
  protected:
    void TearDown() override {
        UsePortableSpans(false);
        UseWideSpans(true);
    }
};

// Every span family is checked here, on x86-64: the SSE2 spans two pixels a step, the AVX2 ones four a step
// (where the processor has them; the SSE2 ones again where not), which must draw the same pixels, and the
// plain C++ ones. Elsewhere the compiler may fuse the set-up's floating-point steps differently, which moves
// sample points by a rounding and so the recorded hashes do not apply.
TEST_P(RasterPixels, MatchTheRecordedPicture) {
#if !defined(__SSE2__)
    GTEST_SKIP() << "the recorded pictures are those of an x86-64 build";
#endif
    const Case& c = GetParam();
    UsePortableSpans(false);
    UseWideSpans(false);
    uint64_t vector = DrawCase(c);
    EXPECT_EQ(vector, c.vectorHash) << "SSE2 spans: 0x" << std::hex << vector;
    UseWideSpans(true);
    uint64_t wide = DrawCase(c);
    EXPECT_EQ(wide, c.vectorHash) << "AVX2 spans: 0x" << std::hex << wide;
    UsePortableSpans(true);
    uint64_t portable = DrawCase(c);
    EXPECT_EQ(portable, c.portableHash) << "portable spans: 0x" << std::hex << portable;
}

const Case kCases[] = {
    {"RotatedBlob", Shape::Rotated, false, Blend::Alpha, 0, 0xe437b653afa9b4b7ull, 0x3c181bfb31bd16cdull},
    {"RotatedBlobTinted", Shape::Rotated, true, Blend::Alpha, 0, 0x658fea205e279b18ull,
     0x2c64c7647c511f66ull},
    {"RotatedBlobAdditive", Shape::Rotated, false, Blend::Add, 0, 0xbb8e7ee786de36b7ull,
     0xdf58230d4d54fe3bull},
    {"RotatedBlobTintedAdditive", Shape::Rotated, true, Blend::Add, 0, 0x9fc35a0370289fc2ull,
     0x7322a11ec9467f8eull},
    {"RotatedSolid", Shape::Rotated, false, Blend::Alpha, 1, 0x3c6049d91308d071ull, 0x9f9277a11f7e845cull},
    {"ExactBlob", Shape::Exact, false, Blend::Alpha, 0, 0xe240b39bdb9b76e0ull, 0xe240b39bdb9b76e0ull},
    {"ExactBlobTinted", Shape::Exact, true, Blend::Alpha, 0, 0x14d998f480300d04ull, 0x14d998f480300d04ull},
    {"ExactSolid", Shape::Exact, false, Blend::Alpha, 1, 0xd32bc0fb49956a6eull, 0xd32bc0fb49956a6eull},
    {"ExactBlobAdditive", Shape::Exact, false, Blend::Add, 0, 0x3c9ed6a6f4add0cull, 0x3c9ed6a6f4add0cull},
    {"FlippedBlob", Shape::Flipped, false, Blend::Alpha, 0, 0x22c27953b393bd38ull, 0xcb713428a004241aull},
    {"WrappedBlob", Shape::Wrapped, false, Blend::Alpha, 0, 0xea27ba8c35cb65a6ull, 0x7462a66dca42e467ull},
    {"WrappedSolidTinted", Shape::Wrapped, true, Blend::Alpha, 1, 0xd60c63d27211c182ull,
     0xd60c63d27211c182ull},
    {"ScrolledSolid", Shape::Scrolled, false, Blend::Alpha, 1, 0x77eb989600051f18ull, 0x77eb989600051f18ull},
    {"ScrolledBlobAdditive", Shape::Scrolled, false, Blend::Add, 0, 0x35f1a3e387b94d1aull,
     0x35f1a3e387b94d1aull},
    {"SolidQuads", Shape::Rotated, false, Blend::Alpha, 2, 0x3dee40ab1f353fe4ull, 0x3dee40ab1f353fe4ull},
    {"SolidQuadsAdditive", Shape::Rotated, false, Blend::Add, 2, 0x7374ec2e5be2991dull,
     0x7374ec2e5be2991dull},
};
INSTANTIATE_TEST_SUITE_P(Cases, RasterPixels, ::testing::ValuesIn(kCases), testing_names::ByName());

}  // namespace
}  // namespace engine::raster
