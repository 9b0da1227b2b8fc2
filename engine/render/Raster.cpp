#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    if constexpr (B == Blend::Alpha) {
        uint32_t a = c >> 24;
        if (a == 255) {
            *d = c;
        } else if (a != 0) {
            *d = Over(c, *d);
        }
    } else {
        if (c != 0) *d = Add(c, *d);
    }
}

struct SpanSetup {
    const Image* img;
    int32_t u, v;    // 16.16 texel coordinates at the first pixel
    int32_t du, dv;  // per pixel
    int32_t wFix, hFix;
};

template <bool Bilinear, bool Wrap, bool Tinted, Blend B>
void TexturedSpan(uint32_t* dst, int n, SpanSetup s, const Mods& m) {
    const Image& img = *s.img;
    const uint32_t* px = img.px.data();
    const int w = img.w, h = img.h;
    int32_t u = s.u, v = s.v;
    for (int i = 0; i < n; ++i) {
        uint32_t c;
        if constexpr (Bilinear) {
            int x0 = u >> 16, y0 = v >> 16;
            uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255, fy = (static_cast<uint32_t>(v) >> 8) & 255;
            int x1, y1;
            if constexpr (Wrap) {
                x1 = x0 + 1 == w ? 0 : x0 + 1;
                y1 = y0 + 1 == h ? 0 : y0 + 1;
            } else {
                x1 = std::clamp(x0 + 1, 0, w - 1);
                y1 = std::clamp(y0 + 1, 0, h - 1);
                x0 = std::clamp(x0, 0, w - 1);
                y0 = std::clamp(y0, 0, h - 1);
            }
            const uint32_t* r0 = px + static_cast<size_t>(y0) * static_cast<size_t>(w);
            const uint32_t* r1 = px + static_cast<size_t>(y1) * static_cast<size_t>(w);
            uint32_t p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
            if ((p00 | p10 | p01 | p11) == 0) {
                c = 0;
            } else {
                c = Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
            }
        } else {
            int x = u >> 16, y = v >> 16;
            if constexpr (!Wrap) {
                x = std::clamp(x, 0, w - 1);
                y = std::clamp(y, 0, h - 1);
            }
            c = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        }
        if constexpr (Tinted) c = Tint(c, m);
        Put<B>(dst + i, c);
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

using SpanFn = void (*)(uint32_t*, int, SpanSetup, const Mods&);

template <bool Bilinear, bool Wrap, bool Tinted>
SpanFn PickBlend(Blend b) {
    return b == Blend::Add ? &TexturedSpan<Bilinear, Wrap, Tinted, Blend::Add>
                           : &TexturedSpan<Bilinear, Wrap, Tinted, Blend::Alpha>;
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

// The pixel columns [x0, x1) of a row where f0 + k * x lies in [0, 1).
void Interval(double f0, double k, double& lo, double& hi) {
    if (k > 0) {
        lo = std::max(lo, -f0 / k);
        hi = std::min(hi, (1 - f0) / k);
    } else if (k < 0) {
        lo = std::max(lo, (1 - f0) / k);
        hi = std::min(hi, -f0 / k);
    } else if (f0 < 0 || f0 >= 1) {
        hi = lo;
    }
}

int32_t Fix(double v) {
    return static_cast<int32_t>(std::floor(v * 65536.0));
}

}  // namespace

void Image::UpdateOpaque() {
    opaque = !px.empty() && std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 255; });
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
        uint32_t* d = dst.px.data() + static_cast<size_t>(yy) * static_cast<size_t>(dst.w);
        const uint32_t* s = src.px.data() + static_cast<size_t>(yy - y) * static_cast<size_t>(src.w) - x;
        for (int xx = x0; xx < x1; ++xx) Put<Blend::Alpha>(d + xx, s[xx]);
    }
    dst.UpdateOpaque();
}

void FromStraightArgb(Image& out, const uint32_t* px, int w, int h, int pitchBytes, float alpha) {
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint32_t k = To8(alpha);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(px) +
                                                                static_cast<ptrdiff_t>(y) * pitchBytes);
        uint32_t* o = out.px.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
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
    if (img && (img->w <= 0 || img->h <= 0 || img->px.size() < static_cast<size_t>(img->w) * img->h)) return;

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

    // s and t as functions of the pixel centre.
    const double dsdx = q.by / det, dsdy = -q.bx / det;
    const double dtdx = -q.ay / det, dtdy = q.ax / det;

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

    for (int y = by0; y < by1; ++y) {
        const double dy = y + 0.5 - q.oy, dx = 0.5 - q.ox;
        const double s0 = (q.by * dx - q.bx * dy) / det;  // at column 0
        const double t0 = (q.ax * dy - q.ay * dx) / det;
        double lo = bx0, hi = bx1;
        Interval(s0, dsdx, lo, hi);
        Interval(t0, dtdx, lo, hi);
        if (!(hi > lo)) continue;
        int x0 = std::max(bx0, static_cast<int>(std::ceil(lo - 1e-9)));
        int x1 = std::min(bx1, static_cast<int>(std::ceil(hi - 1e-9)));
        if (x0 >= x1) continue;
        uint32_t* row = t.px + static_cast<ptrdiff_t>(y) * t.stride + x0;
        if (!img) {
            if (blend == Blend::Add)
                SolidSpan<Blend::Add>(row, x1 - x0, solid);
            else
                SolidSpan<Blend::Alpha>(row, x1 - x0, solid);
            continue;
        }
        double s = s0 + dsdx * x0, tt = t0 + dtdx * x0;
        double u = (q.u0 + s * q.du) * texW + offU;
        double v = (q.v0 + tt * q.dv) * texH + offU;
        if (wrap) {
            u = std::fmod(u, texW);
            if (u < 0) u += texW;
            v = std::fmod(v, texH);
            if (v < 0) v += texH;
        } else {
            u = std::clamp(u, -1.0, texW);
            v = std::clamp(v, -1.0, texH);
        }
        setup.u = std::clamp(Fix(u), static_cast<int32_t>(wrap ? 0 : -65536), setup.wFix - (wrap ? 1 : 0));
        setup.v = std::clamp(Fix(v), static_cast<int32_t>(wrap ? 0 : -65536), setup.hFix - (wrap ? 1 : 0));
        span(row, x1 - x0, setup, m);
    }
}

}  // namespace engine::raster
