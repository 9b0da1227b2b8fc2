#pragma once
// The GPU backend: draws a draw list through an SDL_Renderer (into the window, or into whatever target
// texture is set on it), one texture per cached picture and text, one SDL_RenderGeometry call per run of
// items that share a picture, blend and sampling.
//
// Pictures are premultiplied, as the rasteriser keeps them, and uploaded unchanged: every GPU renderer SDL
// has blends them as they are (a custom blend mode). Each texture keeps the picture's transparent frame, so
// edges fade as they do in software. Wrapped quads (a scrolling sky) are cut at the picture's repeats, since
// SDL's geometry takes texture coordinates in 0..1 only.
//
// SDL's own software renderer has no custom blend mode, and its geometry lands on whole pixels and samples
// the nearest texel: pictures between pixels shift by up to one and turned ones lose their smoothing, which
// shows along every edge of a screen. On it the list is drawn by our rasteriser into one streaming texture
// the size of the target, copied pixel for pixel: the same picture as the software backend's.
//
// Textures live as long as their pictures: the caches say when one goes (Forget). The renderer is not
// owned and must outlive the backend.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::render {

class GpuBackend {
  public:
    explicit GpuBackend(SDL_Renderer& renderer);
    ~GpuBackend();
    GpuBackend(const GpuBackend&) = delete;
    GpuBackend& operator=(const GpuBackend&) = delete;

    // False, with the reason, when the renderer cannot take our drawing (no texture can be made on it).
    bool Ready(std::string& why) const;
    SDL_Renderer& renderer() const { return *r_; }
    bool premultiplied() const { return premultiplied_; }

    // Clears the renderer's current target (w x h pixels, the list's size) and draws the list into it. No
    // present: the caller shows or reads the picture.
    void Draw(const DrawList& list);

    // A picture went; its texture goes with it.
    void Forget(const raster::Image* picture);
    void ForgetAll();

    // What lives on the renderer: the pictures' textures, and the rasterised frame where there is one.
    int textures() const { return static_cast<int>(textures_.size()) + (frame_ ? 1 : 0); }
    size_t textureBytes() const {
        return bytes_ + static_cast<size_t>(frameW_) * static_cast<size_t>(frameH_) * 4;
    }
    int batches() const { return batches_; }  // geometry calls of the last frame

  private:
    struct Texture {
        SDL_Texture* tex = nullptr;
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
        int w = 0, h = 0;  // the picture's, without the frame
    };
    Texture* TextureFor(const raster::Image& picture);
    void AddQuad(const DrawItem& it, const Texture& t);
    void AddPiece(const DrawItem& it, float s0, float s1, float t0, float t1, float u0, float u1, float v0,
                  float v1, SDL_Color c);
    void Flush(SDL_Texture* tex, raster::Blend blend);
    // The list rasterised into frame_ and copied onto the target (SDL's software renderer). False when the
    // texture cannot be made or written.
    bool DrawRasterised(const DrawList& list);

    SDL_Renderer* r_;
    std::unordered_map<const raster::Image*, Texture> textures_;
    Texture white_;  // solid quads are the white texel, tinted
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* frame_ = nullptr;  // the rasterised list, where the renderer cannot blend our pictures
    int frameW_ = 0, frameH_ = 0;
    SDL_BlendMode alpha_ = SDL_BLENDMODE_BLEND, add_ = SDL_BLENDMODE_ADD;
    bool premultiplied_ = false;
    size_t bytes_ = 0;
    int batches_ = 0;
    std::string broken_;
};

}  // namespace engine::render
