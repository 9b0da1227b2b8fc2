#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster {
namespace {

constexpr uint32_t kRB = 0x00FF00FFu;

// a + (b - a) * f / 256 on all four channels at once, two at a time in the red-blue and alpha-green lanes.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = (((a & kRB) * g + (b & kRB) * f) >> 8) & kRB;
    uint32_t ag = ((((a >> 8) & kRB) * g + ((b >> 8) & kRB) * f) >> 8) & kRB;
    return rb | (ag << 8);
}

// x * m / 255 on the two lanes, rounded.
inline uint32_t ScaleLanes(uint32_t lanes, uint32_t m) {
    uint32_t v = lanes * m + 0x00800080u;
    return ((v + ((v >> 8) & kRB)) >> 8) & kRB;
}

inline uint32_t Over(uint32_t src, uint32_t dst) {
    uint32_t ia = 255 - (src >> 24);
    return src + (ScaleLanes(dst & kRB, ia) | (ScaleLanes((dst >> 8) & kRB, ia) << 8));
}

inline uint32_t SatAddLanes(uint32_t a, uint32_t b) {
    uint32_t s = a + b;
    uint32_t over = s & 0x01000100u;
    return (s | (over - (over >> 8))) & kRB;
}

inline uint32_t Add(uint32_t src, uint32_t dst) {
    return SatAddLanes(dst & kRB, src & kRB) | (SatAddLanes((dst >> 8) & kRB, (src >> 8) & kRB) << 8);
}

struct Mods {
    uint32_t r = 256, g = 256, b = 256, a = 256;  // premultiplied tint, 256 = 1
};

inline uint32_t Tint(uint32_t c, const Mods& m) {
    uint32_t a = ((c >> 24) * m.a) >> 8;
    uint32_t r = (((c >> 16) & 255) * m.r) >> 8;
    uint32_t g = (((c >> 8) & 255) * m.g) >> 8;
    uint32_t b = ((c & 255) * m.b) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

template <Blend B>
inline void Put(uint32_t* d, uint32_t c) {
    // No branch on alpha: exact for clear and solid texels alike, and sprites mix both too finely to predict.
    if constexpr (B == Blend::Alpha) {
        *d = Over(c, *d);
    } else {
        *d = Add(c, *d);
    }
}

struct SpanSetup {
    const Image* img;
    int32_t u, v;    // 16.16 texel coordinates at the first pixel
    int32_t du, dv;  // per pixel
    int32_t wFix, hFix;
};

inline uint32_t Bilerp4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    return Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
}

template <bool Bilinear, bool Wrap, bool Tinted, Blend B>
void TexturedSpan(uint32_t* dst, int n, const SpanSetup& s, const Mods& m) {
    const Image& img = *s.img;
    const int w = img.w, h = img.h;
    int32_t u = s.u, v = s.v;
    if constexpr (!Bilinear && !Tinted && B == Blend::Alpha) {
        // A solid picture shown as it is (a sky, a panel) is copied, not blended.
        if (img.opaque && s.dv == 0 && s.du == 65536) {
            const uint32_t* row = img.Row(std::clamp(v >> 16, 0, h - 1));
            int x = u >> 16;
            for (int done = 0; done < n;) {
                if constexpr (!Wrap) x = std::clamp(x, 0, w - 1);
                int run = Wrap ? std::min(n - done, w - x) : std::min(n - done, std::max(w - x, 1));
                std::memcpy(dst + done, row + x, static_cast<size_t>(run) * sizeof(uint32_t));
                done += run;
                x = Wrap ? 0 : x + run;
            }
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        uint32_t c;
        if constexpr (Bilinear) {
            int x0 = u >> 16, y0 = v >> 16;
            uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255, fy = (static_cast<uint32_t>(v) >> 8) & 255;
            if constexpr (Wrap) {
                int x1 = x0 + 1 == w ? 0 : x0 + 1, y1 = y0 + 1 == h ? 0 : y0 + 1;
                const uint32_t *r0 = img.Row(y0), *r1 = img.Row(y1);
                c = Bilerp4(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
            } else {
                // The transparent frame makes x0 + 1 and y0 + 1 safe once x0 and y0 are kept off the far
                // edge.
                x0 = std::clamp(x0, -1, w - 1);
                y0 = std::clamp(y0, -1, h - 1);
                const uint32_t* r0 = img.Row(y0) + x0;
                const uint32_t* r1 = r0 + img.stride();
                c = Bilerp4(r0[0], r0[1], r1[0], r1[1], fx, fy);
            }
        } else {
            int x = u >> 16, y = v >> 16;
            if constexpr (!Wrap) {
                x = std::clamp(x, 0, w - 1);
                y = std::clamp(y, 0, h - 1);
            }
            c = img.Row(y)[x];
        }
        // Clear leaves the target as it is under either blend; the clear margins of a turned sprite come in
        // runs, so the branch is mostly taken or mostly not.
        if (c != 0) {
            if constexpr (Tinted) c = Tint(c, m);
            Put<B>(dst + i, c);
        }
        u += s.du;
        v += s.dv;
        if constexpr (Wrap) {
            if (u >= s.wFix) u -= s.wFix;
            if (u < 0) u += s.wFix;
            if (v >= s.hFix) v -= s.hFix;
            if (v < 0) v += s.hFix;
        }
    }
}

#if defined(__SSE2__)
// The bilinear spans with the four channels of a pixel in 16-bit lanes, two pixels a step: filtering, tint
// and blending without a branch on the texel's contents (sprites alternate between clear and solid texels too
// often for branches). The arithmetic is the same for one pixel or two, lane for lane.
template <bool Wrap>
struct Bilinear2x2 {
    const uint32_t* origin;
    ptrdiff_t stride;
    int w, h;
    int32_t wFix, hFix;

    struct Texels {
        __m128i top, bottom;  // two texels each, 8 bits a channel
        bool Clear() const {
            __m128i any = _mm_or_si128(top, bottom);
            return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
        }
    };
    // The 2 x 2 texels at (u, v).
    template <bool Clamp>
    Texels Fetch(int32_t u, int32_t v) const {
        int x0 = u >> 16, y0 = v >> 16;
        if constexpr (Clamp) {
            x0 = std::clamp(x0, -1, w - 1);
            y0 = std::clamp(y0, -1, h - 1);
        }
        if constexpr (Wrap) {
            int x1 = x0 + 1 == w ? 0 : x0 + 1, y1 = y0 + 1 == h ? 0 : y0 + 1;
            const uint32_t *r0 = origin + y0 * stride, *r1 = origin + y1 * stride;
            return {_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r0[x0])),
                                       _mm_cvtsi32_si128(static_cast<int>(r0[x1]))),
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r1[x0])),
                                       _mm_cvtsi32_si128(static_cast<int>(r1[x1])))};
        } else {
            // The transparent frame makes x0 + 1 and y0 + 1 safe once x0 and y0 are kept off the far edge
            // (a span whose ends lie inside the frame needs no clamping).
            const uint32_t* r0 = origin + y0 * stride + x0;
            return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + stride))};
        }
    }
    // The texels filtered down the columns and weighted across by the fractions of (u, v): the pixel is the
    // sum of the two halves, shifted down by 8.
    static __m128i Weighted(const Texels& t, int32_t u, int32_t v) {
        const __m128i z = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
        short fx = static_cast<short>((u >> 8) & 255), fy = static_cast<short>((v >> 8) & 255);
        // Products stay below 65536: channels are at most 255, weights at most 256.
        __m128i wy = _mm_set1_epi16(fy);
        __m128i col = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t.top, z), _mm_sub_epi16(k256, wy)),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(t.bottom, z), wy));
        col = _mm_srli_epi16(col, 8);
        __m128i wx = _mm_set1_epi16(fx);
        return _mm_mullo_epi16(col, _mm_unpacklo_epi64(_mm_sub_epi16(k256, wx), wx));
    }
    // Where x0 and y0 need no clamping.
    bool InRange(int64_t u, int64_t v) const { return u >= -65536 && u < wFix && v >= -65536 && v < hFix; }
};

// Two filtered pixels (or one, in the low half) tinted and laid over (or added to) two target pixels.
template <bool Tinted, Blend B>
inline __m128i Blend2(__m128i c, __m128i mods, __m128i d8) {
    const __m128i z = _mm_setzero_si128();
    if constexpr (Tinted) c = _mm_srli_epi16(_mm_mullo_epi16(c, mods), 8);
    if constexpr (B == Blend::Alpha) {
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i t =
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d8, z), _mm_sub_epi16(_mm_set1_epi16(255), a)),
                          _mm_set1_epi16(128));
        // (t + (t >> 8)) >> 8, the rounded division by 255, is t * 257 >> 16 for every 16-bit t.
        t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));
        return _mm_packus_epi16(_mm_add_epi16(c, t), z);
    } else {
        return _mm_adds_epu8(_mm_packus_epi16(c, z), d8);
    }
}

template <bool Wrap, bool Tinted, Blend B, bool Clamp>
void BilinearRun(uint32_t* dst, int n, int32_t u, int32_t v, const SpanSetup& s, const Bilinear2x2<Wrap>& f,
                 __m128i mods) {
    auto step = [&] {
        u += s.du;
        v += s.dv;
        if constexpr (Wrap) {
            if (u >= s.wFix) u -= s.wFix;
            if (u < 0) u += s.wFix;
            if (v >= s.hFix) v -= s.hFix;
            if (v < 0) v += s.hFix;
        }
    };
    int i = 0;
    // Clear texels leave the target as it is under either blend: a pair of pixels that samples only those
    // (the clear margins of a turned sprite, mostly) is passed over.
    for (; i + 1 < n; i += 2) {
        const int32_t ua = u, va = v;
        const auto ta = f.template Fetch<Clamp>(u, v);
        step();
        const int32_t ub = u, vb = v;
        const auto tb = f.template Fetch<Clamp>(u, v);
        step();
        if (ta.Clear() && tb.Clear()) continue;
        __m128i a = f.Weighted(ta, ua, va), b = f.Weighted(tb, ub, vb);
        __m128i c = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
        if constexpr (!Tinted && B == Blend::Alpha) {
            // Both pixels solid: laid over anything they are themselves, so the target need not be read.
            const __m128i alpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(c, alpha), alpha)) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i),
                                 _mm_packus_epi16(c, _mm_setzero_si128()));
                continue;
            }
        }
        __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), Blend2<Tinted, B>(c, mods, d8));
    }
    if (i < n) {
        const auto ta = f.template Fetch<Clamp>(u, v);
        if (ta.Clear()) return;
        __m128i a = f.Weighted(ta, u, v);
        __m128i c = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        __m128i d8 = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
        dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(Blend2<Tinted, B>(c, mods, d8)));
    }
}

template <bool Wrap, bool Tinted, Blend B>
void BilinearSpan(uint32_t* dst, int n, const SpanSetup& s, const Mods& m) {
    const Image& img = *s.img;
    // Locals, so that writing the target does not make the compiler read the picture's fields again.
    const Bilinear2x2<Wrap> f{img.Row(0), img.stride(), img.w, img.h, s.wFix, s.hFix};
    const __m128i mods = _mm_set_epi16(
        static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g), static_cast<short>(m.b),
        static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g), static_cast<short>(m.b));
    if constexpr (!Wrap) {
        // Both ends inside the frame: every sample between is too, as u and v move in a straight line.
        int64_t ue = s.u + static_cast<int64_t>(n - 1) * s.du, ve = s.v + static_cast<int64_t>(n - 1) * s.dv;
        if (f.InRange(s.u, s.v) && f.InRange(ue, ve)) {
            BilinearRun<Wrap, Tinted, B, false>(dst, n, s.u, s.v, s, f, mods);
            return;
        }
        BilinearRun<Wrap, Tinted, B, true>(dst, n, s.u, s.v, s, f, mods);
    } else {
        BilinearRun<Wrap, Tinted, B, false>(dst, n, s.u, s.v, s, f, mods);
    }
}
#endif

using SpanFn = void (*)(uint32_t*, int, const SpanSetup&, const Mods&);

bool portableOnly = false;

template <bool Bilinear, bool Wrap, bool Tinted, Blend B>
SpanFn Span() {
#if defined(__SSE2__)
    if constexpr (Bilinear) {
        if (!portableOnly) return &BilinearSpan<Wrap, Tinted, B>;
    }
#endif
    return &TexturedSpan<Bilinear, Wrap, Tinted, B>;
}
template <bool Bilinear, bool Wrap, bool Tinted>
SpanFn PickBlend(Blend b) {
    return b == Blend::Add ? Span<Bilinear, Wrap, Tinted, Blend::Add>()
                           : Span<Bilinear, Wrap, Tinted, Blend::Alpha>();
}
template <bool Bilinear, bool Wrap>
SpanFn PickTint(bool tinted, Blend b) {
    return tinted ? PickBlend<Bilinear, Wrap, true>(b) : PickBlend<Bilinear, Wrap, false>(b);
}
SpanFn Pick(bool bilinear, bool wrap, bool tinted, Blend b) {
    if (bilinear) return wrap ? PickTint<true, true>(tinted, b) : PickTint<true, false>(tinted, b);
    return wrap ? PickTint<false, true>(tinted, b) : PickTint<false, false>(tinted, b);
}

template <Blend B>
void SolidSpan(uint32_t* dst, int n, uint32_t c) {
    if (B == Blend::Alpha && (c >> 24) == 255) {
        std::fill(dst, dst + n, c);
        return;
    }
    for (int i = 0; i < n; ++i) Put<B>(dst + i, c);
}

uint32_t To8(float v) {
    return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f));
}
uint32_t To256(float v) {
    return static_cast<uint32_t>(std::lround(Clamp01(v) * 256.0f));
}

// Narrows [lo, hi) to the columns of a row where f0 + k * x lies in [0, 1); ik is 1 / k.
inline void Interval(double f0, double k, double ik, double& lo, double& hi) {
    if (k > 0) {
        lo = std::max(lo, -f0 * ik);
        hi = std::min(hi, (1 - f0) * ik);
    } else if (k < 0) {
        lo = std::max(lo, (1 - f0) * ik);
        hi = std::min(hi, -f0 * ik);
    } else if (f0 < 0 || f0 >= 1) {
        hi = lo;
    }
}

// Floor and ceiling for values well inside the int range, without a library call per row.
inline int FloorInt(double v) {
    int i = static_cast<int>(v);
    return i - (v < i);
}
inline int CeilInt(double v) {
    int i = static_cast<int>(v);
    return i + (v > i);
}
inline int32_t Fix(double v) {
    return FloorInt(std::clamp(v * 65536.0, -2147483520.0, 2147483520.0));
}

}  // namespace

void UsePortableSpans(bool on) {
    portableOnly = on;
}

void Image::Resize(int width, int height) {
    w = std::max(width, 0);
    h = std::max(height, 0);
    px.assign(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2), 0u);
    opaque = false;
}

void Image::UpdateOpaque() {
    static uint64_t lastSerial = 0;
    serial = ++lastSerial;
    opaque = !empty();
    for (int y = 0; y < h && opaque; ++y) {
        const uint32_t* row = Row(y);
        opaque = std::all_of(row, row + w, [](uint32_t p) { return (p >> 24) == 255; });
    }
}

uint32_t PackOpaque(Color c) {
    return 0xFF000000u | (To8(c.r) << 16) | (To8(c.g) << 8) | To8(c.b);
}

void FillRect(Target& t, int x0, int y0, int x1, int y1, uint32_t argb) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t.w);
    y1 = std::min(y1, t.h);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = t.px + static_cast<ptrdiff_t>(y) * t.stride;
        std::fill(row + x0, row + x1, argb);
    }
}

void Fill(Target& t, uint32_t argb) {
    FillRect(t, 0, 0, t.w, t.h, argb);
}

void Composite(Image& dst, const Image& src, int x, int y) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(dst.w, x + src.w), y1 = std::min(dst.h, y + src.h);
    for (int yy = y0; yy < y1; ++yy) {
        uint32_t* d = dst.Row(yy);
        const uint32_t* s = src.Row(yy - y) - x;
        for (int xx = x0; xx < x1; ++xx) Put<Blend::Alpha>(d + xx, s[xx]);
    }
    dst.UpdateOpaque();
}

void FromStraightArgb(Image& out, const uint32_t* px, int w, int h, int pitchBytes, float alpha) {
    out.Resize(w, h);
    uint32_t k = To8(alpha);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(px) +
                                                                static_cast<ptrdiff_t>(y) * pitchBytes);
        uint32_t* o = out.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = ((p >> 24) * k + 127) / 255;
            if (a == 0) {
                o[x] = 0;
                continue;
            }
            uint32_t r = (((p >> 16) & 255) * a + 127) / 255;
            uint32_t g = (((p >> 8) & 255) * a + 127) / 255;
            uint32_t b = ((p & 255) * a + 127) / 255;
            o[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    out.UpdateOpaque();
}

void DrawQuad(Target& t, const Image* img, const Quad& q, Color tint, Blend blend) {
    Mods m;
    m.a = To256(tint.a);
    if (m.a == 0) return;
    m.r = To256(tint.r * Clamp01(tint.a));
    m.g = To256(tint.g * Clamp01(tint.a));
    m.b = To256(tint.b * Clamp01(tint.a));
    if (img && (img->empty() || img->px.size() < static_cast<size_t>(img->stride()) * (img->h + 2))) return;

    const double det = static_cast<double>(q.ax) * q.by - static_cast<double>(q.bx) * q.ay;
    if (std::fabs(det) < 1e-9) return;
    float xs[4] = {q.ox, q.ox + q.ax, q.ox + q.bx, q.ox + q.ax + q.bx};
    float ys[4] = {q.oy, q.oy + q.ay, q.oy + q.by, q.oy + q.ay + q.by};
    float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    int cx0 = std::max(t.clipX0, 0), cy0 = std::max(t.clipY0, 0);
    int cx1 = std::min(t.clipX1, t.w), cy1 = std::min(t.clipY1, t.h);
    if (!(maxX > minX) || !(maxY > minY)) return;
    int bx0 = std::max(cx0, static_cast<int>(std::floor(std::max(minX, -1e6f))));
    int bx1 = std::min(cx1, static_cast<int>(std::ceil(std::min(maxX, 1e6f))));
    int by0 = std::max(cy0, static_cast<int>(std::floor(std::max(minY, -1e6f))));
    int by1 = std::min(cy1, static_cast<int>(std::ceil(std::min(maxY, 1e6f))));
    if (bx0 >= bx1 || by0 >= by1) return;

    // s and t as functions of the pixel centre, stepped row by row.
    const double invDet = 1 / det;
    const double dsdx = q.by * invDet, dsdy = -q.bx * invDet;
    const double dtdx = -q.ay * invDet, dtdy = q.ax * invDet;
    const double isdx = dsdx != 0 ? 1 / dsdx : 0, itdx = dtdx != 0 ? 1 / dtdx : 0;
    const double dx = 0.5 - q.ox, dy0 = by0 + 0.5 - q.oy;
    double sRow = (q.by * dx - q.bx * dy0) * invDet, tRow = (q.ax * dy0 - q.ay * dx) * invDet;

    SpanFn span = nullptr;
    SpanSetup setup{};
    uint32_t solid = 0;
    double texW = 0, texH = 0, offU = 0;
    bool wrap = q.wrap;
    if (img) {
        texW = img->w;
        texH = img->h;
        bool tinted = m.r != 256 || m.g != 256 || m.b != 256 || m.a != 256;
        double dudx = dsdx * q.du * texW, dvdy = dtdy * q.dv * texH;
        double dudy = dsdy * q.du * texW, dvdx = dtdx * q.dv * texH;
        // One texel per pixel, axis-aligned: nearest sampling shows the picture exactly.
        bool exact = std::fabs(dudy) < 1e-3 && std::fabs(dvdx) < 1e-3 &&
                     std::fabs(std::fabs(dudx) - 1) < 1e-3 && std::fabs(std::fabs(dvdy) - 1) < 1e-3;
        offU = exact ? 0.0 : -0.5;
        span = Pick(!exact, wrap, tinted, blend);
        setup.img = img;
        setup.wFix = img->w << 16;
        setup.hFix = img->h << 16;
        double stepU = dudx, stepV = dvdx;
        if (wrap) {
            stepU = std::fmod(stepU, texW);
            stepV = std::fmod(stepV, texH);
        }
        setup.du = Fix(stepU);
        setup.dv = Fix(stepV);
    } else {
        uint32_t a = std::min<uint32_t>(255, m.a * 255 / 256);
        solid = (a << 24) | (std::min<uint32_t>(a, m.r * 255 / 256) << 16) |
                (std::min<uint32_t>(a, m.g * 255 / 256) << 8) | std::min<uint32_t>(a, m.b * 255 / 256);
    }

    // Locals, so that the spans' writes to the target do not make every row read them again.
    uint32_t* const pixels = t.px;
    const ptrdiff_t stride = t.stride;
    const double u0 = q.u0, du = q.du, v0 = q.v0, dv = q.dv;
    const int32_t uMin = wrap ? 0 : -65536, uMax = setup.wFix - (wrap ? 1 : 0);
    const int32_t vMin = uMin, vMax = setup.hFix - (wrap ? 1 : 0);
    for (int y = by0; y < by1; ++y, sRow += dsdy, tRow += dtdy) {
        const double s0 = sRow, t0 = tRow;  // at column 0
        double lo = bx0, hi = bx1;
        Interval(s0, dsdx, isdx, lo, hi);
        Interval(t0, dtdx, itdx, lo, hi);
        if (!(hi > lo)) continue;
        int x0 = std::max(bx0, CeilInt(lo - 1e-9));
        int x1 = std::min(bx1, CeilInt(hi - 1e-9));
        if (x0 >= x1) continue;
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride + x0;
        if (!img) {
            if (blend == Blend::Add)
                SolidSpan<Blend::Add>(row, x1 - x0, solid);
            else
                SolidSpan<Blend::Alpha>(row, x1 - x0, solid);
            continue;
        }
        double s = s0 + dsdx * x0, tt = t0 + dtdx * x0;
        double u = (u0 + s * du) * texW + offU;
        double v = (v0 + tt * dv) * texH + offU;
        if (wrap) {
            u = std::fmod(u, texW);
            if (u < 0) u += texW;
            v = std::fmod(v, texH);
            if (v < 0) v += texH;
        } else {
            u = std::clamp(u, -1.0, texW);
            v = std::clamp(v, -1.0, texH);
        }
        setup.u = std::clamp(Fix(u), uMin, uMax);
        setup.v = std::clamp(Fix(v), vMin, vMax);
        span(row, x1 - x0, setup, m);
    }
}

}  // namespace engine::raster
