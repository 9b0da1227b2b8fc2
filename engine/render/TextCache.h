#pragma once
// Text turned into pictures with SDL_ttf, cached per string and look (size in pixels, colour, outline,
// wrapping, alignment) with a bound on how many are kept. The fill colour's alpha is left to the draw so
// fades reuse one picture. Fonts are found at run time: the assets' fonts/ folder first, then the usual
// system places.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Raster.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

struct TextStyle {
    int px = 16;  // font size in target pixels
    bool bold = true;
    uint32_t rgb = 0xFFFFFF;
    uint32_t outlineArgb = 0;  // straight alpha
    int outlinePx = 0;
    int wrapPx = 0;  // 0: break at newlines only
    int align = 1;   // 0 left, 1 centre, 2 right (lines of wrapped text)
};

class TextCache {
  public:
    static constexpr int kMaxPx = 400;
    static constexpr size_t kMaxEntries = 512;

    TextCache() = default;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // The picture of `text` in `style`; nullptr for empty text or when no font can be found.
    const raster::Image* Get(std::string_view text, const TextStyle& style);
    void EndFrame();
    void Clear();
    // Told of every picture just before it goes (so a copy of it elsewhere, a GPU texture, goes with it).
    std::function<void(const raster::Image*)> onForget;
    int count() const { return static_cast<int>(map_.size()); }

    // The font file used for a weight, or empty when none is found.
    static std::string FindFont(bool bold);

  private:
    struct Entry {
        raster::Image img;
        uint64_t lastUsed = 0;
        bool ok = false;
    };
    TTF_Font* Font(bool bold, int px);
    bool Make(std::string_view text, const TextStyle& style, raster::Image& out);

    std::unordered_map<std::string, Entry> map_;
    std::string key_;  // reused so a lookup does not allocate
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int fontPx_[2] = {0, 0};
    bool ttfReady_ = false, fontMissing_[2] = {false, false};
    uint64_t frame_ = 1;
};

}  // namespace engine::render
