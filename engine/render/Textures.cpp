/*
 * Supplies the rasteriser with pictures of sprites, plus two built in code: a disc and a checker.
 * Get picks a raster size, looks up sprite and size together, and on a miss has Make decode the
 * file. Each entry's bytes are added to a running total, and EndFrame drops the least recently
 * used entries once that total passes the budget. A sprite that fails goes into a separate set
 * that trimming leaves alone, so it isn't tried again.
 */
#include "engine/render/Textures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/SurfacePtr.h"

namespace engine::render {
namespace {

bool ToImage(SDL_Surface* src, raster::Image& out) {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return false;
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    raster::FromStraightArgb(out, static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
    return true;
}

void EnsureImageLib() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG);
}

// Rounds up to a multiple of the step, with one step as the least: 100 gives 104, 256 stays 256,
// 257 gives 288 and 0 gives 8.
int StepUp(int px) {
    int step = px <= 256 ? 8 : 32;
    return std::max(step, (px + step - 1) / step * step);
}

}  // namespace

// Takes the larger of the two scales, so that neither side has to be stretched when drawn. A
// 200x100 sprite drawn at 300x200 has scales 1.5 and 2, so its long side is 400, stepped up to
// 416.
int Textures::RasterSide(const Sprite& s, float drawW, float drawH) {
    Vec2 n = s.nativeSize();
    if (n.x <= 0 || n.y <= 0) return 0;
    float scale = std::max(drawW / n.x, drawH / n.y);
    float side = std::max(n.x, n.y) * scale;
    // Written as a negation so that NaN is turned away as well as zero and negative sizes.
    if (!(side > 0)) return 0;
    // The inner min comes before the cast because a float too large for an int can't be converted;
    // the outer one holds the limit after rounding up.
    return std::min(StepUp(static_cast<int>(std::ceil(std::min(side, float(kMaxSide))))), kMaxSide);
}

// Keeps the source text so that a new size needs no second read from disk. These bytes are not
// counted in the budget, and EndFrame doesn't release them.
const std::string* Textures::FileBytes(const Sprite& s) {
    auto it = files_.find(s.file());
    if (it != files_.end()) return &it->second;
    std::ifstream in(s.file(), std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    return &files_.emplace(s.file(), ss.str()).first->second;
}

bool Textures::Make(const Sprite& s, int side, raster::Image& out) {
    EnsureImageLib();
    SurfacePtr surf;
    if (s.isVector()) {
        const std::string* bytes = FileBytes(s);
        if (!bytes) {
            Log::Error(Assets::Display(s.file()) + ": cannot be read; drawn as a stand-in");
            return false;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        Vec2 n = s.nativeSize();
        bool wide = n.x >= n.y;
        // Gives the long side alone; the 0 lets SDL_image work out the other from the proportions,
        // so 200x100 at side 416 becomes 416x208.
        surf.reset(IMG_LoadSizedSVG_RW(rw, wide ? side : 0, wide ? 0 : side));
        // The stream just wraps the memory held in files_, and the loader leaves closing it to the
        // caller.
        SDL_RWclose(rw);
    } else {
        surf.reset(IMG_Load(s.file().c_str()));
    }
    if (!surf) {
        Log::Error(Assets::Display(s.file()) + ": cannot be decoded (" + SDL_GetError() +
                   "); drawn as a stand-in");
        return false;
    }
    if (!ToImage(surf.get(), out)) {
        Log::Error(Assets::Display(s.file()) + ": cannot be converted (" + SDL_GetError() +
                   "); drawn as a stand-in");
        return false;
    }
    ++rasterised_;
    return true;
}

const raster::Image* Textures::Get(const SpriteRef& s, float drawW, float drawH) {
    if (!s || !s->valid() || s->file().empty()) return nullptr;
    // A PNG uses side 0 at every drawn size, so it has a single entry.
    int side = s->isVector() ? RasterSide(*s, drawW, drawH) : 0;
    if (s->isVector() && side <= 0) return nullptr;
    // Checked by sprite before the map is searched, so one failed size rules out the sprite at all
    // sizes, even one decoded earlier.
    if (failed_.contains(s.get())) return nullptr;
    Key key{s.get(), side};
    auto it = map_.find(key);
    if (it == map_.end()) {
        Entry e;
        e.pin = s;
        e.ok = Make(*s, side, e.img);
        if (!e.ok) failed_.emplace(s.get(), s);
        bytes_ += e.img.Bytes();
        it = map_.emplace(key, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.ok ? &it->second.img : nullptr;
}

const raster::Image* Textures::Disc() {
    if (disc_.empty()) {
        constexpr int kSide = 64;
        std::vector<uint32_t> px(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Maps pixel centres to -1..1, so column 0 lies at about -0.98 and column 63 at
                // 0.98.
                float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Solid core, soft rim: reads as a spark at any size.
                float a = Clamp01((1 - d) / 0.45f);
                // Smoothstep eases both ends of the fade: alpha is full up to d = 0.55, about half
                // at 0.775 and zero from 1 outwards.
                a = a * a * (3 - 2 * a);
                px[static_cast<size_t>(y * kSide + x)] =
                    (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFFu;
            }
        raster::FromStraightArgb(disc_, px.data(), kSide, kSide, kSide * 4);
    }
    return &disc_;
}

const raster::Image* Textures::StandIn() {
    if (standIn_.empty()) {
        constexpr int kSide = 64, kCell = kSide / kStandInCells, kRim = 3;
        constexpr uint32_t kMagenta = 0xFFFF00FFu, kDark = 0xFF1A0A20u, kRimColour = 0xFFFFFFFFu;
        std::vector<uint32_t> px(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool rim = x < kRim || y < kRim || x >= kSide - kRim || y >= kSide - kRim;
                // Cells are 64 / 4 = 16 pixels wide, so x = 20, y = 5 falls in cell (1, 0), an odd
                // sum, and is dark.
                const bool even = (x / kCell + y / kCell) % 2 == 0;
                px[static_cast<size_t>(y * kSide + x)] = rim ? kRimColour : even ? kMagenta : kDark;
            }
        raster::FromStraightArgb(standIn_, px.data(), kSide, kSide, kSide * 4);
    }
    return &standIn_;
}

void Textures::EndFrame() {
    rasterised_ = 0;
    if (bytes_ > budget_) {
        std::vector<std::pair<uint64_t, Key>> old;
        for (auto& [k, e] : map_)
            if (e.lastUsed < frame_) old.emplace_back(e.lastUsed, k);
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [used, k] : old) {
            // Stops at three quarters, 192 MB for the default 256 MB, to leave room before the
            // next trim.
            if (bytes_ <= budget_ * 3 / 4) break;
            auto it = map_.find(k);
            if (onForget) onForget(&it->second.img);
            bytes_ -= it->second.img.Bytes();
            map_.erase(it);
        }
    }
    ++frame_;
}

}  // namespace engine::render
