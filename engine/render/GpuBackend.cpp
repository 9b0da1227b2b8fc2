/*
 * Turns a draw list into SDL geometry. Draw walks the items in order, TextureFor finds or uploads
 * each picture, AddQuad and AddPiece append vertices to a shared queue, and Flush sends the queue
 * whenever texture, blend or filter changes. The constructor finds out whether the renderer
 * accepts the premultiplied blend modes; if not, Draw first tries to rasterise the list into one
 * frame texture. Uploaded textures are kept by picture address until Forget or ForgetAll, which
 * have to run while the renderer still exists.
 */
#include "engine/render/GpuBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::render {
namespace {

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// The picture's 0..1 across its w texels to the framed texture's 0..1 (one extra texel each side).
float Framed(float u, int w) {
    // With w = 64 the texture is 66 wide, so u = 0 maps to 1/66 and u = 1 to 65/66, just inside
    // the frame. The clamp holds coordinates beyond the picture within the texture.
    return std::clamp((1 + u * static_cast<float>(w)) / static_cast<float>(w + 2), 0.0f, 1.0f);
}

// Cuts [0, 1] of a quad's side where the texture coordinate c0 + s * dc crosses a whole number, so that each
// piece shows one repeat of the picture. Returns how many pieces went into `cuts` (cuts[i] to cuts[i + 1]).
constexpr int kMaxRepeats = 32;
int Repeats(float c0, float dc, float (&cuts)[kMaxRepeats + 1]) {
    int n = 0;
    cuts[n++] = 0;
    if (dc != 0) {
        float lo = std::min(c0, c0 + dc), hi = std::max(c0, c0 + dc);
        // From c0 = 0.5 with dc = 2 the whole numbers 1 and 2 are crossed, giving cuts 0, 0.25,
        // 0.75, 1 and three pieces. Ends that are whole numbers themselves make no cut, so no
        // piece is empty. The limit on n leaves the last slot free for the closing 1.
        for (float k = std::floor(lo) + 1; k < hi && n < kMaxRepeats; k += 1) cuts[n++] = (k - c0) / dc;
        // With a falling coordinate, rising k gives falling cuts: c0 = 2.5 and dc = -2 yield 0.75,
        // then 0.25. The pieces need them in rising order.
        if (dc < 0) std::sort(cuts + 1, cuts + n);
    }
    cuts[n] = 1;
    return n;
}

}  // namespace

GpuBackend::GpuBackend(SDL_Renderer& renderer) : r_(&renderer) {
    white_.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!white_.tex) {
        broken_ = std::string("no texture can be made (") + SDL_GetError() + ")";
        return;
    }
    const uint32_t white = 0xFFFFFFFFu;
    SDL_UpdateTexture(white_.tex, nullptr, &white, 4);
    SDL_SetTextureScaleMode(white_.tex, SDL_ScaleModeNearest);
    white_.mode = SDL_ScaleModeNearest;
    // The same sums as the rasteriser's: colour plus what shows through, or colour added.
    SDL_BlendMode over = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_BlendMode add =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Setting the modes doubles as the test, since SDL reports an error for a blend mode the
    // renderer does not support. On failure alpha_ and add_ keep SDL's built-in modes and
    // premultiplied_ stays false, which sends Draw to DrawRasterised.
    if (SDL_SetTextureBlendMode(white_.tex, over) == 0 && SDL_SetTextureBlendMode(white_.tex, add) == 0) {
        premultiplied_ = true;
        alpha_ = over;
        add_ = add;
    }
}

GpuBackend::~GpuBackend() {
    // Covers the pictures' textures only; the white texel and the frame are not in the map and go
    // separately.
    ForgetAll();
    if (white_.tex) SDL_DestroyTexture(white_.tex);
    if (frame_) SDL_DestroyTexture(frame_);
}

bool GpuBackend::Ready(std::string& why) const {
    why = broken_;
    return broken_.empty();
}

void GpuBackend::Forget(const raster::Image* picture) {
    auto it = textures_.find(picture);
    if (it == textures_.end()) return;
    if (it->second.tex) {
        // Must mirror the sum TextureFor added, frame included. Entries remembered as missing
        // added nothing, so they take nothing off.
        bytes_ -= static_cast<size_t>(it->second.w + 2) * static_cast<size_t>(it->second.h + 2) * 4;
        SDL_DestroyTexture(it->second.tex);
    }
    textures_.erase(it);
}

void GpuBackend::ForgetAll() {
    for (auto& [img, t] : textures_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    textures_.clear();
    bytes_ = 0;
}

GpuBackend::Texture* GpuBackend::TextureFor(const raster::Image& img) {
    auto it = textures_.find(&img);
    // The address alone identifies a picture. Pixels changed in place, or a new picture at a
    // reused address, would show the old texture unless Forget came first.
    if (it != textures_.end()) return it->second.tex ? &it->second : nullptr;
    Texture t;
    t.w = img.w;
    t.h = img.h;
    const int fw = img.w + 2, fh = img.h + 2;
    // The pixels must include the one-texel frame on every side, or the upload below would read
    // past their end.
    if (img.px.size() >= static_cast<size_t>(fw) * static_cast<size_t>(fh))
        t.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, fw, fh);
    if (t.tex) {
        SDL_UpdateTexture(t.tex, nullptr, img.px.data(), fw * 4);
        SDL_SetTextureScaleMode(t.tex, t.mode);
        bytes_ += static_cast<size_t>(fw) * static_cast<size_t>(fh) * 4;
    } else {
        // Remembered as missing, so that one picture costs one message, not one a frame.
        Log::Error("render: no " + std::to_string(fw) + "x" + std::to_string(fh) + " texture (" +
                   SDL_GetError() + ")");
    }
    auto& slot = textures_.emplace(&img, t).first->second;
    // Points into the map: adding other pictures leaves it valid, but Forget on this one or
    // ForgetAll ends it.
    return slot.tex ? &slot : nullptr;
}

void GpuBackend::AddPiece(const DrawItem& it, float s0, float s1, float t0, float t1, float u0, float u1,
                          float v0, float v1, SDL_Color c) {
    const raster::Quad& q = it.quad;
    auto at = [&q](float s, float tt) {
        // s runs along the quad's side a and tt along side b, both 0..1 from the corner o, so
        // turned and sheared quads need no special case.
        return SDL_FPoint{q.ox + s * q.ax + tt * q.bx, q.oy + s * q.ay + tt * q.by};
    };
    const int base = static_cast<int>(verts_.size());
    verts_.push_back({at(s0, t0), c, {u0, v0}});
    verts_.push_back({at(s1, t0), c, {u1, v0}});
    verts_.push_back({at(s1, t1), c, {u1, v1}});
    verts_.push_back({at(s0, t1), c, {u0, v1}});
    // Two triangles sharing the diagonal from the first corner to the third. The queue holds a
    // whole run of items, hence the offset by base.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void GpuBackend::AddQuad(const DrawItem& it, const Texture& t) {
    const raster::Quad& q = it.quad;
    const float a = Clamp01(it.tint.a);
    // The colour is multiplied by alpha to match the premultiplied texels: white at alpha 0.5
    // becomes 128 in all four channels.
    SDL_Color c{To8(it.tint.r * a), To8(it.tint.g * a), To8(it.tint.b * a), To8(a)};
    if (!it.picture) {
        // All corners read the middle of the single white texel, so the vertex colour alone
        // decides the result.
        AddPiece(it, 0, 1, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f, c);
        return;
    }
    if (!q.wrap) {
        AddPiece(it, 0, 1, 0, 1, Framed(q.u0, t.w), Framed(q.u0 + q.du, t.w), Framed(q.v0, t.h),
                 Framed(q.v0 + q.dv, t.h), c);
        return;
    }
    // One piece per repeat; inside a piece the coordinates are kept half a texel off its edges, so the
    // transparent frame never shows at a seam.
    float sc[kMaxRepeats + 1], tc[kMaxRepeats + 1];
    const int ns = Repeats(q.u0, q.du, sc), nt = Repeats(q.v0, q.dv, tc);
    auto local = [](float c0, float dc, float from, float to, int texels, float& c1, float& c2) {
        // The repeat is chosen at the piece's middle, because its ends lie on whole numbers where
        // rounding could pick the neighbour. A piece running from 1 to 2 has middle 1.5 and k = 1,
        // so it reads 0..1, then trimmed to 0.5/64..63.5/64 for 64 texels.
        float mid = c0 + dc * (from + to) * 0.5f, k = std::floor(mid);
        float lo = 0.5f / static_cast<float>(texels), hi = 1 - lo;
        c1 = Framed(std::clamp(c0 + dc * from - k, lo, hi), texels);
        c2 = Framed(std::clamp(c0 + dc * to - k, lo, hi), texels);
    };
    for (int j = 0; j < nt; ++j) {
        float v0, v1;
        local(q.v0, q.dv, tc[j], tc[j + 1], t.h, v0, v1);
        for (int i = 0; i < ns; ++i) {
            float u0, u1;
            local(q.u0, q.du, sc[i], sc[i + 1], t.w, u0, u1);
            AddPiece(it, sc[i], sc[i + 1], tc[j], tc[j + 1], u0, u1, v0, v1, c);
        }
    }
}

void GpuBackend::Flush(SDL_Texture* tex, raster::Blend blend) {
    // Also covers the first flush of a frame, when no texture has been chosen yet.
    if (indices_.empty()) return;
    SDL_SetTextureBlendMode(tex, blend == raster::Blend::Add ? add_ : alpha_);
    SDL_RenderGeometry(r_, tex, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++batches_;
    verts_.clear();
    indices_.clear();
}

bool GpuBackend::DrawRasterised(const DrawList& list) {
    // A streaming texture has a fixed size, so a resized target needs a new one.
    if (frame_ && (frameW_ != list.width || frameH_ != list.height)) {
        SDL_DestroyTexture(frame_);
        frame_ = nullptr;
    }
    if (!frame_) {
        frame_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, list.width,
                                   list.height);
        if (!frame_) {
            Log::Error("render: no " + std::to_string(list.width) + "x" + std::to_string(list.height) +
                       " frame texture (" + SDL_GetError() + ")");
            return false;
        }
        frameW_ = list.width;
        frameH_ = list.height;
        // The frame is a finished picture, so its pixels replace the target's instead of blending
        // with them.
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return false;
    raster::Target t;
    t.px = static_cast<uint32_t*>(pixels);
    t.w = list.width;
    t.h = list.height;
    // SDL gives the row length in bytes and it may exceed the width; the rasteriser counts in
    // pixels of 4 bytes.
    t.stride = pitch / 4;
    DrawSoftware(list, t);
    SDL_UnlockTexture(frame_);
    SDL_RenderSetViewport(r_, nullptr);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderCopy(r_, frame_, nullptr, nullptr);
    batches_ = 1;
    return true;
}

void GpuBackend::Draw(const DrawList& list) {
    batches_ = 0;
    // If the frame texture cannot be made or locked, drawing falls through to geometry with SDL's
    // built-in blend modes.
    if (!premultiplied_ && DrawRasterised(list)) return;
    SDL_RenderSetViewport(r_, nullptr);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    const Viewport& vp = list.viewport;
    SDL_Rect picture{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w),
                     static_cast<int>(vp.h)};
    SDL_SetRenderDrawColor(r_, To8(list.background.r), To8(list.background.g), To8(list.background.b), 255);
    SDL_RenderFillRect(r_, &picture);
    SDL_Rect clip{list.clipX0(), list.clipY0(), list.clipX1() - list.clipX0(), list.clipY1() - list.clipY0()};
    // Bars and background are already painted by now; only the items are dropped.
    if (clip.w <= 0 || clip.h <= 0 || !white_.tex) return;
    SDL_RenderSetClipRect(r_, &clip);

    SDL_Texture* runTex = nullptr;
    raster::Blend runBlend = raster::Blend::Alpha;
    for (const DrawItem& it : list.items) {
        // Alpha below 1/512 rounds to 0 here.
        if (std::lround(Clamp01(it.tint.a) * 256.0f) == 0) continue;  // the rasteriser skips these too
        Texture* t = it.picture ? TextureFor(*it.picture) : &white_;
        if (!t) continue;
        const SDL_ScaleMode mode =
            it.sampling == Sampling::Nearest || !it.picture ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
        // Only neighbours in the list are merged, because reordering would change what covers
        // what: pictures A, A, B, A take three batches.
        if (t->tex != runTex || it.blend != runBlend || t->mode != mode) {
            // The queued vertices belong to the previous texture and blend, so they must go out
            // before either changes.
            Flush(runTex, runBlend);
            if (t->mode != mode) {
                // A texture's filter is read when the queued drawing runs, not when it is queued.
                SDL_RenderFlush(r_);
                SDL_SetTextureScaleMode(t->tex, mode);
                t->mode = mode;
            }
            runTex = t->tex;
            runBlend = it.blend;
        }
        AddQuad(it, *t);
    }
    // The last run has no successor to trigger its flush.
    Flush(runTex, runBlend);
    SDL_RenderSetClipRect(r_, nullptr);
}

}  // namespace engine::render
