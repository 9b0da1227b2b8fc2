#pragma once
// Pictures of sprites for the rasteriser. A vector sprite is rasterised at the size it is drawn, its long
// side rounded up to a step (8 pixels, 32 above 256) so that a sprite that grows or shrinks reuses a few
// rasters; a PNG is decoded once. Least recently used pictures go when the budget is exceeded, never during a
// frame, so the pointers handed out stay valid until EndFrame.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/render/Raster.h"
#include "engine/render/Sprite.h"

namespace engine::render {

class Textures {
  public:
    static constexpr int kMaxSide = 4096;

    // The picture to draw `s` about drawW x drawH target pixels large; nullptr when it cannot be drawn. A
    // file that fails to decode is told once and not tried again at another size.
    const raster::Image* Get(const SpriteRef& s, float drawW, float drawH);
    // A soft white disc, the default particle.
    const raster::Image* Disc();
    // What a picture that cannot be drawn shows instead: a magenta and near-black checker inside a white
    // rim, plain to see on a dark sky and on a bright one.
    const raster::Image* StandIn();
    static constexpr int kStandInCells = 4;  // checker cells along each side

    // The long side a vector sprite is rasterised at for a drawn size.
    static int RasterSide(const Sprite& s, float drawW, float drawH);

    void EndFrame();
    // Told of every picture just before it goes (so a copy of it elsewhere, a GPU texture, goes with it).
    std::function<void(const raster::Image*)> onForget;
    void SetBudget(size_t bytes) { budget_ = bytes; }
    size_t bytes() const { return bytes_; }
    int count() const { return static_cast<int>(map_.size()); }
    int rasterisedThisFrame() const { return rasterised_; }

  private:
    struct Key {
        const Sprite* sprite;
        int side;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.sprite) ^ (static_cast<size_t>(k.side) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        SpriteRef pin;  // keeps the sprite, and so its address, alive while the picture is cached
        raster::Image img;
        uint64_t lastUsed = 0;
        bool ok = false;
    };
    bool Make(const Sprite& s, int side, raster::Image& out);
    const std::string* FileBytes(const Sprite& s);

    std::unordered_map<Key, Entry, KeyHash> map_;
    std::unordered_map<std::string, std::string> files_;   // vector sources by file name
    std::unordered_map<const Sprite*, SpriteRef> failed_;  // pinned, so an address is never taken for another
    raster::Image disc_, standIn_;
    size_t bytes_ = 0, budget_ = size_t{256} << 20;
    uint64_t frame_ = 1;
    int rasterised_ = 0;
};

}  // namespace engine::render
