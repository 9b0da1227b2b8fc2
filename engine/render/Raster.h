#pragma once
// The software rasteriser every frame is drawn with, window or offscreen, so both give the same pixels.
//
// Pictures are premultiplied 0xAARRGGBB. A quad is a parallelogram on the target given by an origin and two
// edge vectors; the picture is sampled at (u0 + s * du, v0 + t * dv) for s, t in 0..1 across the quad
// (texture units, 0..1 covers the picture once, v down the rows), repeating outside 0..1 when `wrap` is set.
// Sampling is bilinear, or nearest when the quad shows the picture axis-aligned at one texel per pixel
// (sprites rasterised at the size they are drawn, text), which keeps those sharp and fast.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine::raster {

struct Image {
    int w = 0, h = 0;
    // Premultiplied ARGB, rows top-down, framed by one transparent texel all round so that filtering at the
    // edges needs no checks: Row(y)[x] is valid for -1 <= x <= w and -1 <= y <= h.
    std::vector<uint32_t> px;
    bool opaque = false;  // every pixel inside the frame has full alpha
    // Where the texels that are not clear lie: their least and greatest x, y, x + y and x - y. A sample whose
    // texels are all beyond those bounds reads nothing, and the spans leave such pixels out. Found by
    // UpdateOpaque; until then nothing is known and no pixel is left out.
    struct Ink {
        bool known = false;
        int lo[4] = {}, hi[4] = {};
    } ink;
    // New for every finished picture (UpdateOpaque), so that a picture made again, even at the same address,
    // is never taken for the one drawn before.
    uint64_t serial = 0;

    int stride() const { return w + 2; }
    // w x h transparent pixels.
    void Resize(int width, int height);
    uint32_t* Row(int y) { return px.data() + static_cast<ptrdiff_t>(y + 1) * stride() + 1; }
    const uint32_t* Row(int y) const { return px.data() + static_cast<ptrdiff_t>(y + 1) * stride() + 1; }
    bool empty() const { return w <= 0 || h <= 0; }
    size_t Bytes() const { return px.size() * sizeof(uint32_t); }
    // Recomputes `opaque` and `ink` after the pixels were written, and gives the picture a new serial.
    void UpdateOpaque();
};

// A view of the pixels drawn into (a surface's memory) with the rectangle drawing is kept to.
struct Target {
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    int stride = 0;  // pixels from one row to the next
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

enum class Blend : uint8_t { Alpha, Add };

struct Quad {
    float ox = 0, oy = 0;  // the corner where s = t = 0
    float ax = 0, ay = 0;  // s from 0 to 1
    float bx = 0, by = 0;  // t from 0 to 1
    float u0 = 0, v0 = 0, du = 1, dv = 1;
    bool wrap = false;
    bool operator==(const Quad&) const = default;
};

// Fills the whole target, or the rectangle [x0, x1) x [y0, y1), with an opaque colour (bars, background).
void Fill(Target& t, uint32_t argb);
void FillRect(Target& t, int x0, int y0, int x1, int y1, uint32_t argb);

// Draws `img` (nullptr: a solid quad of the tint) through the quad, tinted (straight colour, alpha
// multiplies).
void DrawQuad(Target& t, const Image* img, const Quad& q, Color tint, Blend blend = Blend::Alpha);

// Lays `src` over `dst` with its top-left corner at (x, y) (pictures built from layers, outlined text).
void Composite(Image& dst, const Image& src, int x, int y);

// Straight-alpha 32-bit ARGB pixels to a premultiplied picture.
void FromStraightArgb(Image& out, const uint32_t* px, int w, int h, int pitchBytes, float alpha = 1);

// Draws with the plain C++ spans an ARM build has even where vector ones exist, so that a test on this
// machine sees that path's pixels too.
void UsePortableSpans(bool on);
// With false, draws with the SSE2 spans two pixels a step even on a processor that runs the AVX2 ones four
// a step, so that a test there sees both (the pixels are the same).
void UseWideSpans(bool on);

// Straight-alpha colour to the packed opaque target colour.
uint32_t PackOpaque(Color c);

}  // namespace engine::raster
