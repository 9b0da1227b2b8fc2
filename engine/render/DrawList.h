#pragma once
// What one frame draws, in drawing order, between the painter (which walks, culls and sorts the scene) and a
// backend that turns it into pixels: the software rasteriser (DrawSoftware) or SDL's renderer (GpuBackend).
// The list is kept and refilled every frame, so once it has grown to the scene's size a frame allocates
// nothing.
//
// Coordinates are target pixels (the whole window's drawable area, or the offscreen picture); the picture
// is the viewport inside it, the rest is black bars.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Raster.h"

namespace engine::render {

// How a picture is read: Nearest where it is shown upright at one texel per pixel (text, sprites rasterised
// at the size they are drawn), which keeps those sharp; Linear otherwise.
enum class Sampling : uint8_t { Nearest, Linear };

struct DrawItem {
    // nullptr: a solid quad of the tint. Owned by the picture and text caches, valid until their EndFrame.
    const raster::Image* picture = nullptr;
    raster::Quad quad;       // the corners on the target and the part of the picture shown (UV, wrapping)
    Color tint{1, 1, 1, 1};  // straight colour; alpha multiplies
    raster::Blend blend = raster::Blend::Alpha;
    Sampling sampling = Sampling::Linear;
};

struct DrawList {
    int width = 0, height = 0;  // the target, pixels
    Viewport viewport;          // whole pixels
    Color background{0, 0, 0, 1};
    std::vector<DrawItem> items;

    // The clip every item is kept to: the viewport inside the target.
    int clipX0() const;
    int clipY0() const;
    int clipX1() const;
    int clipY1() const;
};

// The sampling the rasteriser picks for a quad (it decides the same way on its own).
Sampling SamplingFor(const raster::Image* picture, const raster::Quad& q);

// The software backend: black bars, the background, then every item, into the target's pixels.
void DrawSoftware(const DrawList& list, raster::Target& target);

}  // namespace engine::render
