#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build single functions for AVX2, x86-64 processors that have it draw filtered spans
// four pixels a step; the others keep the SSE2 spans.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASTER_WIDE_SPANS 1
#include <immintrin.h>
#define RASTER_AVX2 __attribute__((target("avx2")))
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

// What the rows of one quad share: the part of the target it covers and s, t as functions of the pixel
// centre, stepped row by row, with what turns them into texel coordinates.
struct QuadRows {
    uint32_t* pixels;
    ptrdiff_t stride;
    int bx0, bx1, by0, by1;
    double dsdx, dsdy, dtdx, dtdy, isdx, itdx;
    double sRow, tRow;  // at column 0 of the first row
    double u0, du, v0, dv, texW, texH, offU;
    int32_t uMin, uMax, vMin, vMax;
    int32_t uStep, vStep, wFix, hFix;  // 16.16, per pixel along a row, and the picture's size
    // Leaving out the ends of spans that read only clear texels (InkBounds): along x, y, x + y and x - y of
    // the samples, the bound a row's samples cross first, the one they cross last and 1 / step. A sum that
    // stays the same along a row (inkFlat) is bounded by inkFlatLo and inkFlatHi instead, and its other
    // bounds are out of reach.
    bool trim, inkFlat;
    double inkEntry[4], inkExit[4], inkInvStep[4], inkFlatLo[4], inkFlatHi[4];
};

// One row's span: the n pixels from dst and the 16.16 texel coordinates (u, v) of the first one's sample.
struct RowSpan {
    uint32_t* dst;
    int n;
    int32_t u, v;
    bool framed;  // every sample inside the picture's frame (for the spans' own use)
};

// Narrows a framed span to the pixels from the first to the last whose samples may read a texel that is not
// clear; false when there is none. Left out are only pixels all of whose texels are clear, which leave the
// target as it is under either blend, so the pixels drawn are the same. The samples are the span's own 16.16
// ones; the bounds and the rounding below err on the side of keeping a pixel.
inline bool TrimToInk(const QuadRows& q, RowSpan& r) {
    const double u = r.u, v = r.v;
    const double g[4] = {u, v, u + v, u - v};
    if (q.inkFlat) {
        // A sum that stays the same all along the row is inside its bounds or not at all.
        for (int i = 0; i < 4; ++i)
            if (g[i] < q.inkFlatLo[i] || g[i] > q.inkFlatHi[i]) return false;
    }
#if defined(__SSE2__)
    // The four sums two at a time: (u, v), then (u + v, u - v).
    const __m128d along = _mm_set_pd(v, u), across = _mm_set_pd(g[3], g[2]);
    auto bound = [&](const double* b) {
        return std::pair{_mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b), along), _mm_loadu_pd(q.inkInvStep)),
                         _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b + 2), across), _mm_loadu_pd(q.inkInvStep + 2))};
    };
    const auto [from01, from23] = bound(q.inkEntry);
    const auto [to01, to23] = bound(q.inkExit);
    const __m128d from = _mm_max_pd(from01, from23), to = _mm_min_pd(to01, to23);
    const double first =
        std::max(std::max(_mm_cvtsd_f64(from), _mm_cvtsd_f64(_mm_unpackhi_pd(from, from))), 0.0);
    const double last =
        std::min(std::min(_mm_cvtsd_f64(to), _mm_cvtsd_f64(_mm_unpackhi_pd(to, to))), r.n - 1.0);
#else
    auto from = [&](int i) { return (q.inkEntry[i] - g[i]) * q.inkInvStep[i]; };
    auto to = [&](int i) { return (q.inkExit[i] - g[i]) * q.inkInvStep[i]; };
    const double first = std::max(std::max(std::max(from(0), from(1)), std::max(from(2), from(3))), 0.0);
    const double last = std::min(std::min(std::min(to(0), to(1)), std::min(to(2), to(3))), r.n - 1.0);
#endif
    if (first > last + 2e-6) return false;
    const int k0 = CeilInt(first - 1e-6), k1 = FloorInt(last + 1e-6);
    if (k0 > k1) return false;
    r.dst += k0;
    r.n = k1 - k0 + 1;
    r.u += k0 * q.uStep;
    r.v += k0 * q.vStep;
    return true;
}

// Each row of the quad that covers pixels, drawn by draw(span). Rows are worked out a batch at a time before
// any of them is drawn: the arithmetic is a long chain of dependent steps for each row, and the chains of a
// batch overlap where row after row would each wait for their own.
template <bool Textured, bool Wrap, class Draw>
inline void ForEachRow(QuadRows& q, Draw&& draw) {
    constexpr int kBatch = 32;
    const int bx0 = q.bx0, bx1 = q.bx1, by1 = q.by1;
    const double dsdx = q.dsdx, dsdy = q.dsdy, dtdx = q.dtdx, dtdy = q.dtdy, isdx = q.isdx, itdx = q.itdx;
    const double u0 = q.u0, du = q.du, v0 = q.v0, dv = q.dv, texW = q.texW, texH = q.texH, offU = q.offU;
    const int32_t uMin = q.uMin, uMax = q.uMax, vMin = q.vMin, vMax = q.vMax;
    const int64_t uStep = q.uStep, vStep = q.vStep, wFix = q.wFix, hFix = q.hFix;
    // Where a sample's texels need no clamping.
    auto framed = [wFix, hFix](int64_t u, int64_t v) {
        return u >= -65536 && u < wFix && v >= -65536 && v < hFix;
    };
    uint32_t* const pixels = q.pixels;
    const ptrdiff_t stride = q.stride;
    double sRow = q.sRow, tRow = q.tRow;
    RowSpan spans[kBatch];
    for (int y = q.by0; y < by1;) {
        int count = 0;
        for (const int end = std::min(by1, y + kBatch); y < end; ++y, sRow += dsdy, tRow += dtdy) {
            const double s0 = sRow, t0 = tRow;  // at column 0
            double lo = bx0, hi = bx1;
            Interval(s0, dsdx, isdx, lo, hi);
            Interval(t0, dtdx, itdx, lo, hi);
            if (!(hi > lo)) continue;
            int x0 = std::max(bx0, CeilInt(lo - 1e-9));
            int x1 = std::min(bx1, CeilInt(hi - 1e-9));
            if (x0 >= x1) continue;
            RowSpan& next = spans[count];
            next.dst = pixels + static_cast<ptrdiff_t>(y) * stride + x0;
            next.n = x1 - x0;
            next.framed = false;
            if constexpr (Textured) {
                double s = s0 + dsdx * x0, tt = t0 + dtdx * x0;
                double u = (u0 + s * du) * texW + offU;
                double v = (v0 + tt * dv) * texH + offU;
                if constexpr (Wrap) {
                    u = std::fmod(u, texW);
                    if (u < 0) u += texW;
                    v = std::fmod(v, texH);
                    if (v < 0) v += texH;
                } else {
                    u = std::clamp(u, -1.0, texW);
                    v = std::clamp(v, -1.0, texH);
                }
                next.u = std::clamp(Fix(u), uMin, uMax);
                next.v = std::clamp(Fix(v), vMin, vMax);
                if constexpr (!Wrap) {
                    // Both ends inside the frame: every sample between is too, as u and v move in a straight
                    // line.
                    const int64_t last = next.n - 1;
                    next.framed =
                        framed(next.u, next.v) && framed(next.u + last * uStep, next.v + last * vStep);
                    if (q.trim && next.framed && !TrimToInk(q, next)) continue;
                }
            }
            ++count;
        }
        for (int i = 0; i < count; ++i) draw(spans[i]);
    }
}

inline uint32_t Bilerp4(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    return Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
}

// Framed: every sample of the span inside the picture's frame, so that none needs clamping.
template <bool Bilinear, bool Wrap, bool Tinted, Blend B, bool Framed = false>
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
                if constexpr (!Framed) {
                    x0 = std::clamp(x0, -1, w - 1);
                    y0 = std::clamp(y0, -1, h - 1);
                }
                const uint32_t* r0 = img.Row(y0) + x0;
                const uint32_t* r1 = r0 + img.stride();
                const uint32_t p00 = r0[0], p10 = r0[1], p01 = r1[0], p11 = r1[1];
                // Four clear texels filter to clear, which the test below passes over.
                c = (p00 | p10 | p01 | p11) != 0 ? Bilerp4(p00, p10, p01, p11, fx, fy) : 0;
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
// and blending without a branch on the texel's contents but for passing over clear ones (sprites alternate
// between half-clear and solid texels too often for branches). The arithmetic is the same for one pixel or
// two, lane for lane.
//
// Two pixels a and b are filtered together: `top` holds the upper texel pair of each as a0 b0 a1 b1 (so that
// widened to 16 bits its halves are the left texels of both and the right ones), `bottom` the lower, and
// `uv` the 16.16 coordinates u v of a then of b, whose fractions weigh the texels.
struct TexelPairs {
    __m128i top, bottom, uv;
    bool Clear() const {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), _mm_setzero_si128())) == 0xFFFF;
    }
};

// The two filtered pixels, a in the low half, b in the high, 16 bits a channel. Each lerp
// (x * (256 - f) + y * f) >> 8 is x + floor((y - x) * f / 256), and that floor is the high half of
// 2 (y - x) * 128 f: one signed multiplication, as 2 (y - x) and 128 f fit in 16 bits.
inline __m128i Filter(const TexelPairs& t) {
    const __m128i z = _mm_setzero_si128();
    const __m128i frac = _mm_and_si128(_mm_srli_epi32(t.uv, 1), _mm_set1_epi32(255 << 7));
    const __m128i fy =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(frac, _MM_SHUFFLE(2, 2, 2, 2)), _MM_SHUFFLE(2, 2, 2, 2));
    const __m128i fx =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(frac, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
    auto lerp = [](__m128i x, __m128i y, __m128i weight) {
        const __m128i d = _mm_sub_epi16(y, x);
        return _mm_add_epi16(x, _mm_mulhi_epi16(_mm_add_epi16(d, d), weight));
    };
    const __m128i left = lerp(_mm_unpacklo_epi8(t.top, z), _mm_unpacklo_epi8(t.bottom, z), fy);
    const __m128i right = lerp(_mm_unpackhi_epi8(t.top, z), _mm_unpackhi_epi8(t.bottom, z), fy);
    return lerp(left, right, fx);
}

inline __m128i LoadTexel(const uint32_t* p) {
    return _mm_cvtsi32_si128(static_cast<int>(*p));
}
inline __m128i LoadTexelPair(const uint32_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Samples along a span whose every sample lies inside the picture's frame: no clamping, no wrapping, the two
// texel addresses of a pair found at once.
class FramedSamples {
  public:
    FramedSamples(const Image& img, int32_t u, int32_t v, int32_t du, int32_t dv)
        : origin_(img.Row(0)),
          stride_(img.stride()),
          // In vector lanes, which wrap: a one-pixel span's second sample may lie anywhere.
          uv_(_mm_add_epi32(_mm_set_epi32(v, u, v, u), _mm_set_epi32(dv, du, 0, 0))),
          step_(_mm_add_epi32(_mm_set_epi32(dv, du, dv, du), _mm_set_epi32(dv, du, dv, du))),
          rows_(_mm_set_epi16(0, 0, 0, 0, static_cast<short>(img.stride()), 1,
                              static_cast<short>(img.stride()), 1)) {}
    TexelPairs Next() {
        TexelPairs t = At(uv_);
        uv_ = _mm_add_epi32(uv_, step_);
        return t;
    }
    // The last pixel of an odd span, as both of a pair.
    TexelPairs Last() const { return At(_mm_shuffle_epi32(uv_, _MM_SHUFFLE(1, 0, 1, 0))); }

  private:
    TexelPairs At(__m128i uv) const {
        // x0 + y0 * stride of both pixels in one step; the frame keeps x0 and y0 within 16 bits.
        const __m128i xy = _mm_packs_epi32(_mm_srai_epi32(uv, 16), _mm_setzero_si128());
        const int64_t both = _mm_cvtsi128_si64(_mm_madd_epi16(xy, rows_));
        const uint32_t* a = origin_ + static_cast<int32_t>(both);
        const uint32_t* b = origin_ + static_cast<int32_t>(both >> 32);
        return {_mm_unpacklo_epi32(LoadTexelPair(a), LoadTexelPair(b)),
                _mm_unpacklo_epi32(LoadTexelPair(a + stride_), LoadTexelPair(b + stride_)), uv};
    }
    const uint32_t* origin_;
    ptrdiff_t stride_;
    __m128i uv_, step_, rows_;
};

// Samples one at a time: repeating the picture (Wrap) or kept on its frame (near its edges).
template <bool Wrap>
class SteppedSamples {
  public:
    SteppedSamples(const Image& img, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t wFix, int32_t hFix)
        : origin_(img.Row(0)),
          stride_(img.stride()),
          w_(img.w),
          h_(img.h),
          u_(u),
          v_(v),
          du_(du),
          dv_(dv),
          wFix_(wFix),
          hFix_(hFix) {}
    TexelPairs Next() {
        const int32_t ua = u_, va = v_;
        const auto [topA, bottomA] = Fetch(ua, va);
        Step();
        const int32_t ub = u_, vb = v_;
        const auto [topB, bottomB] = Fetch(ub, vb);
        Step();
        return {_mm_unpacklo_epi32(topA, topB), _mm_unpacklo_epi32(bottomA, bottomB),
                Coordinates(ua, va, ub, vb)};
    }
    TexelPairs Last() const {
        const auto [top, bottom] = Fetch(u_, v_);
        return {_mm_unpacklo_epi32(top, top), _mm_unpacklo_epi32(bottom, bottom),
                Coordinates(u_, v_, u_, v_)};
    }

  private:
    static __m128i Coordinates(int32_t ua, int32_t va, int32_t ub, int32_t vb) {
        return _mm_set_epi32(vb, ub, va, ua);
    }
    void Step() {
        u_ += du_;
        v_ += dv_;
        if constexpr (Wrap) {
            if (u_ >= wFix_) u_ -= wFix_;
            if (u_ < 0) u_ += wFix_;
            if (v_ >= hFix_) v_ -= hFix_;
            if (v_ < 0) v_ += hFix_;
        }
    }
    // The 2 x 2 texels at (u, v): the upper pair and the lower.
    struct Texels {
        __m128i top, bottom;
    };
    Texels Fetch(int32_t u, int32_t v) const {
        int x0 = u >> 16, y0 = v >> 16;
        if constexpr (Wrap) {
            int x1 = x0 + 1 == w_ ? 0 : x0 + 1, y1 = y0 + 1 == h_ ? 0 : y0 + 1;
            const uint32_t *r0 = origin_ + y0 * stride_, *r1 = origin_ + y1 * stride_;
            return {_mm_unpacklo_epi32(LoadTexel(r0 + x0), LoadTexel(r0 + x1)),
                    _mm_unpacklo_epi32(LoadTexel(r1 + x0), LoadTexel(r1 + x1))};
        } else {
            // The transparent frame makes x0 + 1 and y0 + 1 safe once x0 and y0 are kept off the far edge.
            x0 = std::clamp(x0, -1, w_ - 1);
            y0 = std::clamp(y0, -1, h_ - 1);
            const uint32_t* r0 = origin_ + y0 * stride_ + x0;
            return {LoadTexelPair(r0), LoadTexelPair(r0 + stride_)};
        }
    }
    const uint32_t* origin_;
    ptrdiff_t stride_;
    int w_, h_;
    int32_t u_, v_;
    const int32_t du_, dv_, wFix_, hFix_;
};

// Two filtered pixels (or one, in the low half) tinted and laid over (or added to) two target pixels. A
// solid pixel laid over comes out as itself: t is then 128, which the division by 255 takes to 0.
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

// The tint of two pixels, in the lanes Blend2 multiplies by.
inline __m128i PairMods(const Mods& m) {
    return _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                         static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                         static_cast<short>(m.g), static_cast<short>(m.b));
}

// Clear texels leave the target as it is under either blend: a pair of pixels that samples only those (the
// clear margins of a turned sprite, mostly) is passed over.
template <bool Tinted, Blend B, class Samples>
inline void BilinearRun(uint32_t* dst, int n, Samples samples, __m128i mods) {
    int i = 0;
    for (; i + 1 < n; i += 2) {
        const TexelPairs t = samples.Next();
        if (t.Clear()) continue;
        __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), Blend2<Tinted, B>(Filter(t), mods, d8));
    }
    if (i < n) {
        const TexelPairs t = samples.Last();
        if (t.Clear()) return;
        __m128i d8 = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
        dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(Blend2<Tinted, B>(Filter(t), mods, d8)));
    }
}

#if defined(RASTER_WIDE_SPANS)
// The framed filtered spans four pixels a step, the arithmetic lane for lane that of the pairs above (each
// 128-bit half of a register holds a pair as the SSE2 spans do), so the pixels are the same.
RASTER_AVX2 inline __m128i TexelPairsOf(const uint32_t* a, const uint32_t* b) {
    return _mm_unpacklo_epi32(LoadTexelPair(a), LoadTexelPair(b));
}
RASTER_AVX2 inline __m256i Lerp4(__m256i x, __m256i y, __m256i weight) {
    const __m256i diff = _mm256_sub_epi16(y, x);
    return _mm256_add_epi16(x, _mm256_mulhi_epi16(_mm256_add_epi16(diff, diff), weight));
}
// Pixels 0 and 1 in the low half, 2 and 3 in the high, each as u v, at k0..k3 steps from (u, v), wrapping as
// vector lanes do (samples past a span's end may lie anywhere).
RASTER_AVX2 inline __m256i Coordinates4(int32_t u, int32_t v, int32_t du, int32_t dv, int k0, int k1, int k2,
                                        int k3) {
    const __m256i k = _mm256_setr_epi32(k0, k0, k1, k1, k2, k2, k3, k3);
    return _mm256_add_epi32(_mm256_setr_epi32(u, v, u, v, u, v, u, v),
                            _mm256_mullo_epi32(k, _mm256_setr_epi32(du, dv, du, dv, du, dv, du, dv)));
}

// Four pixels sampled at uv from the picture whose texel (0, 0) is at origin, filtered, tinted and laid over
// (or added to) the target's four in d8, into out; false, leaving out as it is, when every texel is clear.
template <bool Tinted, Blend B>
RASTER_AVX2 inline bool Step4(const uint32_t* origin, ptrdiff_t stride, __m256i uv, __m256i mods, __m128i d8,
                              __m128i& out) {
    const __m256i z = _mm256_setzero_si256();
    // x0 + y0 * stride of each pixel; the frame keeps x0 and y0 within 16 bits.
    const __m256i rows = _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(stride) << 16) | 1u));
    const __m256i offsets = _mm256_madd_epi16(_mm256_packs_epi32(_mm256_srai_epi32(uv, 16), z), rows);
    const int64_t ab = _mm_cvtsi128_si64(_mm256_castsi256_si128(offsets));
    const int64_t cd = _mm_cvtsi128_si64(_mm256_extracti128_si256(offsets, 1));
    const uint32_t* a = origin + static_cast<int32_t>(ab);
    const uint32_t* b = origin + static_cast<int32_t>(ab >> 32);
    const uint32_t* c = origin + static_cast<int32_t>(cd);
    const uint32_t* d = origin + static_cast<int32_t>(cd >> 32);
    const __m256i top =
        _mm256_inserti128_si256(_mm256_castsi128_si256(TexelPairsOf(a, b)), TexelPairsOf(c, d), 1);
    const __m256i bottom =
        _mm256_inserti128_si256(_mm256_castsi128_si256(TexelPairsOf(a + stride, b + stride)),
                                TexelPairsOf(c + stride, d + stride), 1);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(top, bottom), z)) == -1) return false;
    // Filter, four pixels wide.
    const __m256i frac = _mm256_and_si256(_mm256_srli_epi32(uv, 1), _mm256_set1_epi32(255 << 7));
    const __m256i fy = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(frac, _MM_SHUFFLE(2, 2, 2, 2)),
                                              _MM_SHUFFLE(2, 2, 2, 2));
    const __m256i fx = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(frac, _MM_SHUFFLE(0, 0, 0, 0)),
                                              _MM_SHUFFLE(0, 0, 0, 0));
    const __m256i left = Lerp4(_mm256_unpacklo_epi8(top, z), _mm256_unpacklo_epi8(bottom, z), fy);
    const __m256i right = Lerp4(_mm256_unpackhi_epi8(top, z), _mm256_unpackhi_epi8(bottom, z), fy);
    __m256i colour = Lerp4(left, right, fx);
    // Blend2, four pixels wide.
    if constexpr (Tinted) colour = _mm256_srli_epi16(_mm256_mullo_epi16(colour, mods), 8);
    if constexpr (B == Blend::Alpha) {
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(colour, _MM_SHUFFLE(3, 3, 3, 3)),
                                                     _MM_SHUFFLE(3, 3, 3, 3));
        __m256i t = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(d8), _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
            _mm256_set1_epi16(128));
        t = _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
        const __m256i sum = _mm256_add_epi16(colour, t);
        out = _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    } else {
        out = _mm_adds_epu8(
            _mm_packus_epi16(_mm256_castsi256_si128(colour), _mm256_extracti128_si256(colour, 1)), d8);
    }
    return true;
}

// A framed span four pixels a step. Its last one to three pixels are a step of their own: the samples past
// its end repeat its last one, and only the span's own pixels are read and written.
template <bool Tinted, Blend B>
RASTER_AVX2 inline void WideRun(uint32_t* dst, int n, const Image& img, int32_t u, int32_t v, int32_t du,
                                int32_t dv, __m128i mods2) {
    const uint32_t* const origin = img.Row(0);
    const ptrdiff_t stride = img.stride();
    const __m256i mods = _mm256_broadcastsi128_si256(mods2);
    __m256i uv = Coordinates4(u, v, du, dv, 0, 1, 2, 3);
    const __m256i advance = _mm256_slli_epi32(_mm256_setr_epi32(du, dv, du, dv, du, dv, du, dv), 2);
    int i = 0;
    for (; i + 3 < n; i += 4, uv = _mm256_add_epi32(uv, advance)) {
        __m128i out;
        const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        if (Step4<Tinted, B>(origin, stride, uv, mods, d8, out))
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    if (i < n) {
        const int last = n - 1;
        const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(n - i), _mm_setr_epi32(0, 1, 2, 3));
        int* at = reinterpret_cast<int*>(dst + i);
        const __m256i tail =
            Coordinates4(u, v, du, dv, i, std::min(i + 1, last), std::min(i + 2, last), last);
        __m128i out;
        if (Step4<Tinted, B>(origin, stride, tail, mods, _mm_maskload_epi32(at, mask), out))
            _mm_maskstore_epi32(at, mask, out);
    }
}

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool cpuHasAvx2 = HasAvx2();
bool wideAllowed = true;
#endif

#if defined(RASTER_WIDE_SPANS)
// The rows of a quad whose framed spans run four pixels a step, the rows' own arithmetic built for AVX2 too
// so that the spans are drawn in line with it (flattened into one function). AVX2 alone has no fused
// multiply-add, so that arithmetic rounds as it does elsewhere and the spans are the same.
template <bool Tinted, Blend B>
[[gnu::flatten]] RASTER_AVX2 void WideRows(QuadRows& q, const SpanSetup& s, const Mods& m) {
    const Image& img = *s.img;
    const int32_t du = s.du, dv = s.dv, wFix = s.wFix, hFix = s.hFix;
    const __m128i mods = PairMods(m);
    ForEachRow<true, false>(q, [&](const RowSpan& r) {
        if (r.framed)
            WideRun<Tinted, B>(r.dst, r.n, img, r.u, r.v, du, dv, mods);
        else
            BilinearRun<Tinted, B>(r.dst, r.n, SteppedSamples<false>(img, r.u, r.v, du, dv, wFix, hFix),
                                   mods);
    });
}
#endif

template <bool Wrap, bool Tinted, Blend B>
void BilinearRows(QuadRows& q, const SpanSetup& s, const Mods& m) {
    const Image& img = *s.img;
    const int32_t du = s.du, dv = s.dv, wFix = s.wFix, hFix = s.hFix;
    const __m128i mods = PairMods(m);
    ForEachRow<true, Wrap>(q, [&](const RowSpan& r) {
        if (!Wrap && r.framed)
            BilinearRun<Tinted, B>(r.dst, r.n, FramedSamples(img, r.u, r.v, du, dv), mods);
        else
            BilinearRun<Tinted, B>(r.dst, r.n, SteppedSamples<Wrap>(img, r.u, r.v, du, dv, wFix, hFix), mods);
    });
}
#endif

using RowsFn = void (*)(QuadRows&, const SpanSetup&, const Mods&);

bool portableOnly = false;

template <bool Bilinear, bool Wrap, bool Tinted, Blend B>
void PortableRows(QuadRows& q, const SpanSetup& base, const Mods& m) {
    SpanSetup s = base;
    ForEachRow<true, Wrap>(q, [&](const RowSpan& r) {
        s.u = r.u;
        s.v = r.v;
        if (!Wrap && r.framed)
            TexturedSpan<Bilinear, Wrap, Tinted, B, true>(r.dst, r.n, s, m);
        else
            TexturedSpan<Bilinear, Wrap, Tinted, B>(r.dst, r.n, s, m);
    });
}

template <bool Bilinear, bool Wrap, bool Tinted, Blend B>
RowsFn Rows() {
#if defined(__SSE2__)
    if constexpr (Bilinear) {
#if defined(RASTER_WIDE_SPANS)
        if constexpr (!Wrap) {
            if (!portableOnly && cpuHasAvx2 && wideAllowed) return &WideRows<Tinted, B>;
        }
#endif
        if (!portableOnly) return &BilinearRows<Wrap, Tinted, B>;
    }
#endif
    return &PortableRows<Bilinear, Wrap, Tinted, B>;
}
template <bool Bilinear, bool Wrap, bool Tinted>
RowsFn PickBlend(Blend b) {
    return b == Blend::Add ? Rows<Bilinear, Wrap, Tinted, Blend::Add>()
                           : Rows<Bilinear, Wrap, Tinted, Blend::Alpha>();
}
template <bool Bilinear, bool Wrap>
RowsFn PickTint(bool tinted, Blend b) {
    return tinted ? PickBlend<Bilinear, Wrap, true>(b) : PickBlend<Bilinear, Wrap, false>(b);
}
RowsFn Pick(bool bilinear, bool wrap, bool tinted, Blend b) {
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

// The bounds TrimToInk narrows spans to, for samples stepping (du, dv) a pixel: false when they would leave
// nothing out (a solid picture, or one whose ink reaches every side and corner). A sample at (u, v) reads
// texels floor(u) and the one after it across, floor(v) and the one after it down (nearest sampling reads
// the first of them), so it may read the ink's texel (x, y) only where x - 1 <= u < x + 1 and
// y - 1 <= v < y + 1.
bool InkBounds(const Image& img, int32_t du, int32_t dv, QuadRows& q) {
    const Image::Ink& ink = img.ink;
    if (img.opaque || !ink.known) return false;
    if (ink.lo[0] == 0 && ink.hi[0] == img.w - 1 && ink.lo[1] == 0 && ink.hi[1] == img.h - 1 &&
        ink.lo[2] == 0 && ink.hi[2] == img.w + img.h - 2 && ink.lo[3] == 1 - img.h && ink.hi[3] == img.w - 1)
        return false;
    const int64_t steps[4] = {du, dv, static_cast<int64_t>(du) + dv, static_cast<int64_t>(du) - dv};
    constexpr double kFar = 1e300;
    q.inkFlat = false;
    for (int i = 0; i < 4; ++i) {
        const int reach = i < 2 ? 1 : 2;  // how far from a texel, in whole texels, a sample may read it
        const double lo = (ink.lo[i] - reach) * 65536.0, hi = (ink.hi[i] + reach) * 65536.0 - 1;
        const bool flat = steps[i] == 0;
        q.inkFlat |= flat;
        q.inkEntry[i] = flat ? -kFar : steps[i] < 0 ? hi : lo;
        q.inkExit[i] = flat ? kFar : steps[i] < 0 ? lo : hi;
        q.inkInvStep[i] = flat ? 1.0 : 1.0 / static_cast<double>(steps[i]);
        q.inkFlatLo[i] = flat ? lo : -kFar;
        q.inkFlatHi[i] = flat ? hi : kFar;
    }
    return true;
}

uint32_t To8(float v) {
    return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f));
}
uint32_t To256(float v) {
    return static_cast<uint32_t>(std::lround(Clamp01(v) * 256.0f));
}

}  // namespace

void UsePortableSpans(bool on) {
    portableOnly = on;
}

void UseWideSpans(bool on) {
#if defined(RASTER_WIDE_SPANS)
    wideAllowed = on;
#else
    (void)on;
#endif
}

void Image::Resize(int width, int height) {
    w = std::max(width, 0);
    h = std::max(height, 0);
    px.assign(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2), 0u);
    opaque = false;
    ink = {};
}

void Image::UpdateOpaque() {
    static uint64_t lastSerial = 0;
    serial = ++lastSerial;
    opaque = !empty();
    for (int y = 0; y < h && opaque; ++y) {
        const uint32_t* row = Row(y);
        opaque = std::all_of(row, row + w, [](uint32_t p) { return (p >> 24) == 255; });
    }
    // No ink at all leaves the bounds crossed (lo above hi), which leaves out every pixel.
    ink = {};
    ink.known = true;
    ink.lo[0] = ink.lo[1] = ink.lo[2] = ink.lo[3] = std::numeric_limits<int>::max() / 2;
    ink.hi[0] = ink.hi[1] = ink.hi[2] = ink.hi[3] = std::numeric_limits<int>::min() / 2;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = Row(y);
        const uint32_t* first = std::find_if(row, row + w, [](uint32_t p) { return p != 0; });
        if (first == row + w) continue;
        // The last one from the other end: across a row x + y and x - y are least at the first and greatest
        // at the last.
        int x0 = static_cast<int>(first - row), x1 = w - 1;
        while (row[x1] == 0) --x1;
        const int lo[4] = {x0, y, x0 + y, x0 - y}, hi[4] = {x1, y, x1 + y, x1 - y};
        for (int i = 0; i < 4; ++i) {
            ink.lo[i] = std::min(ink.lo[i], lo[i]);
            ink.hi[i] = std::max(ink.hi[i], hi[i]);
        }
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

    QuadRows rows{};
    rows.pixels = t.px;
    rows.stride = t.stride;
    rows.bx0 = bx0, rows.bx1 = bx1, rows.by0 = by0, rows.by1 = by1;
    rows.dsdx = dsdx, rows.dsdy = dsdy, rows.dtdx = dtdx, rows.dtdy = dtdy, rows.isdx = isdx,
    rows.itdx = itdx;
    rows.sRow = sRow, rows.tRow = tRow;
    rows.u0 = q.u0, rows.du = q.du, rows.v0 = q.v0, rows.dv = q.dv;
    if (!img) {
        uint32_t a = std::min<uint32_t>(255, m.a * 255 / 256);
        const uint32_t solid = (a << 24) | (std::min<uint32_t>(a, m.r * 255 / 256) << 16) |
                               (std::min<uint32_t>(a, m.g * 255 / 256) << 8) |
                               std::min<uint32_t>(a, m.b * 255 / 256);
        if (blend == Blend::Add)
            ForEachRow<false, false>(rows,
                                     [solid](const RowSpan& r) { SolidSpan<Blend::Add>(r.dst, r.n, solid); });
        else
            ForEachRow<false, false>(
                rows, [solid](const RowSpan& r) { SolidSpan<Blend::Alpha>(r.dst, r.n, solid); });
        return;
    }
    const bool wrap = q.wrap;
    const double texW = img->w, texH = img->h;
    bool tinted = m.r != 256 || m.g != 256 || m.b != 256 || m.a != 256;
    double dudx = dsdx * q.du * texW, dvdy = dtdy * q.dv * texH;
    double dudy = dsdy * q.du * texW, dvdx = dtdx * q.dv * texH;
    // One texel per pixel, axis-aligned: nearest sampling shows the picture exactly.
    bool exact = std::fabs(dudy) < 1e-3 && std::fabs(dvdx) < 1e-3 && std::fabs(std::fabs(dudx) - 1) < 1e-3 &&
                 std::fabs(std::fabs(dvdy) - 1) < 1e-3;
    SpanSetup setup{};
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
    rows.texW = texW;
    rows.texH = texH;
    rows.offU = exact ? 0.0 : -0.5;
    rows.uMin = wrap ? 0 : -65536;
    rows.uMax = setup.wFix - (wrap ? 1 : 0);
    rows.vMin = rows.uMin;
    rows.vMax = setup.hFix - (wrap ? 1 : 0);
    rows.uStep = setup.du;
    rows.vStep = setup.dv;
    rows.wFix = setup.wFix;
    rows.hFix = setup.hFix;
    rows.trim = !wrap && InkBounds(*img, setup.du, setup.dv, rows);
    Pick(!exact, wrap, tinted, blend)(rows, setup, m);
}

}  // namespace engine::raster
