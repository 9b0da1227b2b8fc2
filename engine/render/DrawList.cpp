/*
 * Works out the pixel clip of a frame, picks the filter for a quad and plays a draw list into
 * memory through the rasteriser. Items are painted in list order over the bars and the background,
 * so later ones cover earlier ones.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

int DrawList::clipX0() const {
    return std::max(static_cast<int>(viewport.x), 0);
}
int DrawList::clipY0() const {
    return std::max(static_cast<int>(viewport.y), 0);
}
int DrawList::clipX1() const {
    return std::min(static_cast<int>(viewport.x + viewport.w), width);
}
int DrawList::clipY1() const {
    return std::min(static_cast<int>(viewport.y + viewport.h), height);
}

Sampling SamplingFor(const raster::Image* picture, const raster::Quad& q) {
    if (!picture || picture->empty()) return Sampling::Linear;
    const double det = static_cast<double>(q.ax) * q.by - static_cast<double>(q.bx) * q.ay;
    // The two sides span no area, so the mapping from pixels back to texels below cannot be
    // inverted.
    if (std::fabs(det) < 1e-9) return Sampling::Linear;
    // Texels per target pixel along x and y: one, with no shear, is the picture shown as it is.
    const double w = picture->w, h = picture->h;
    // A 64 texel picture on an upright quad 64 pixels wide with du = 1 gives 1/64 * 1 * 64 = 1; a
    // mirrored one gives -1, which passes too.
    const double dudx = q.by / det * q.du * w, dudy = -q.bx / det * q.du * w;
    const double dvdx = -q.ay / det * q.dv * h, dvdy = q.ax / det * q.dv * h;
    bool exact = std::fabs(dudy) < 1e-3 && std::fabs(dvdx) < 1e-3 && std::fabs(std::fabs(dudx) - 1) < 1e-3 &&
                 std::fabs(std::fabs(dvdy) - 1) < 1e-3;
    return exact ? Sampling::Nearest : Sampling::Linear;
}

void DrawSoftware(const DrawList& list, raster::Target& target) {
    const Viewport& vp = list.viewport;
    int vx0 = static_cast<int>(vp.x), vy0 = static_cast<int>(vp.y);
    int vx1 = static_cast<int>(vp.x + vp.w), vy1 = static_cast<int>(vp.y + vp.h);
    if (vx0 > 0 || vy0 > 0 || vx1 < target.w || vy1 < target.h) raster::Fill(target, 0xFF000000u);
    raster::FillRect(target, vx0, vy0, vx1, vy1, raster::PackOpaque(list.background));
    // From here on items are cut to the picture, so a sprite hanging over its edge leaves the bars
    // black.
    target.clipX0 = std::max(vx0, 0);
    target.clipY0 = std::max(vy0, 0);
    target.clipX1 = std::min(vx1, target.w);
    target.clipY1 = std::min(vy1, target.h);
    for (const DrawItem& it : list.items) raster::DrawQuad(target, it.picture, it.quad, it.tint, it.blend);
}

}  // namespace engine::render
