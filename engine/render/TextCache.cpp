/*
 * Turns strings into pictures and keeps them in a map keyed by text and look. Get builds the key,
 * calls Make on a miss and stamps the entry with the current frame; Make takes its font from Font,
 * which starts the font library on first use. EndFrame closes the frame: it trims old entries by
 * those stamps, then moves the frame number on. Pictures handed out point into the map, so they
 * last until EndFrame or Clear removes them.
 */
#include "engine/render/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/SurfacePtr.h"

namespace engine::render {
namespace fs = std::filesystem;
namespace {

const char* FontFile(bool bold) {
    return bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

std::vector<fs::path> FontDirs() {
    std::vector<fs::path> dirs;
    for (auto& root : Assets::Roots()) dirs.push_back(root / "fonts");
    for (const char* d :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
          "/usr/local/share/fonts", "/usr/share/fonts/dejavu-sans-fonts", "/opt/homebrew/share/fonts",
          "/Library/Fonts"})
        dirs.emplace_back(d);
    return dirs;
}

// Converts to one known 32-bit layout first, because the pixels are then read as uint32_t. `alpha`
// is passed on to the conversion and carries the opacity of an outline.
bool ToImage(SDL_Surface* s, raster::Image& out, float alpha) {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return false;
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    raster::FromStraightArgb(out, static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch,
                             alpha);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
    return true;
}

}  // namespace

std::string TextCache::FindFont(bool bold) {
    for (auto& dir : FontDirs()) {
        std::error_code ec;
        fs::path p = dir / FontFile(bold);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

TextCache::~TextCache() {
    onForget = nullptr;  // whoever listened may be gone already
    Clear();
    // Fonts have to be closed while the library is still running, so this comes before TTF_Quit.
    for (auto*& f : fonts_)
        if (f) {
            TTF_CloseFont(f);
            f = nullptr;
        }
    if (ttfReady_) TTF_Quit();
}

// Keeps one open font per weight and resizes it on demand, so the pointer returned has the asked
// size just until the next call for that weight. A weight whose file is missing or won't open is
// flagged, which spares later calls the search and the log line.
TTF_Font* TextCache::Font(bool bold, int px) {
    int i = bold ? 1 : 0;
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("text: the font library cannot start (") + TTF_GetError() + ")");
            fontMissing_[0] = fontMissing_[1] = true;
            return nullptr;
        }
        ttfReady_ = true;
    }
    if (fontMissing_[i]) return nullptr;
    if (!fonts_[i]) {
        std::string file = FindFont(bold);
        if (file.empty()) {
            std::string where;
            for (auto& d : FontDirs()) where += (where.empty() ? "" : ", ") + d.string();
            Log::Error(std::string("text: no font ") + FontFile(bold) + " found (looked in " + where +
                       "; install fonts-dejavu-core or put it in assets/fonts)");
            fontMissing_[i] = true;
            return nullptr;
        }
        fonts_[i] = TTF_OpenFont(file.c_str(), px);
        if (!fonts_[i]) {
            Log::Error("text: " + file + " cannot be opened (" + TTF_GetError() + ")");
            fontMissing_[i] = true;
            return nullptr;
        }
        fontPx_[i] = px;
    }
    if (fontPx_[i] != px) {
        TTF_SetFontSize(fonts_[i], px);
        fontPx_[i] = px;
    }
    return fonts_[i];
}

bool TextCache::Make(std::string_view text, const TextStyle& st, raster::Image& out) {
    TTF_Font* font = Font(st.bold, st.px);
    if (!font) return false;
    std::string s(text);
    TTF_SetFontWrappedAlign(font, st.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : st.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER);
    // The casts keep the low byte of each shift: 0xFF8040 gives 255, 128, 64.
    SDL_Color fill{static_cast<Uint8>(st.rgb >> 16), static_cast<Uint8>(st.rgb >> 8),
                   static_cast<Uint8>(st.rgb), 255};
    // The outline is a setting of the shared font, so it is put to 0 before the fill is drawn and
    // again after the rim.
    TTF_SetFontOutline(font, 0);
    SurfacePtr body(TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), fill, static_cast<Uint32>(st.wrapPx)));
    if (!body) return false;  // empty text, or a string without any drawable glyph
    raster::Image bodyImg;
    if (!ToImage(body.get(), bodyImg, 1)) return false;
    uint32_t outlineA = st.outlineArgb >> 24;
    if (st.outlinePx <= 0 || outlineA == 0) {
        out = std::move(bodyImg);
        return true;
    }
    // The rim is drawn opaque; its own alpha is applied in ToImage, so 0x80 in the top byte
    // becomes 128/255, about 0.5.
    SDL_Color line{static_cast<Uint8>(st.outlineArgb >> 16), static_cast<Uint8>(st.outlineArgb >> 8),
                   static_cast<Uint8>(st.outlineArgb), 255};
    TTF_SetFontOutline(font, st.outlinePx);
    // An outline widens a line on both sides, so the limit grows to match: wrap 200 with outline 3
    // gives 206. Zero has to stay zero, or text meant to break at newlines would wrap at 6 pixels.
    int wrap = st.wrapPx > 0 ? st.wrapPx + 2 * st.outlinePx : 0;
    SurfacePtr rim(TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), line, static_cast<Uint32>(wrap)));
    TTF_SetFontOutline(font, 0);
    // Without a rim the plain fill is still a usable picture, so this counts as success.
    if (!rim || !ToImage(rim.get(), out, static_cast<float>(outlineA) / 255.0f)) {
        out = std::move(bodyImg);
        return true;
    }
    // The rim picture starts outlinePx further left and higher than the fill, hence the shift that
    // centres one in the other.
    raster::Composite(out, bodyImg, st.outlinePx, st.outlinePx);
    return true;
}

const raster::Image* TextCache::Get(std::string_view text, const TextStyle& st) {
    if (text.empty() || st.px <= 0) return nullptr;
    TextStyle s = st;
    // Clamped before the key is built, so sizes 400 and 500 share one entry.
    s.px = std::min(s.px, kMaxPx);
    // The key is the text, a zero byte and seven raw 32-bit values: "Hi" takes 2 + 1 + 28 = 31
    // bytes. A new field in TextStyle that alters the picture must be added here, or two looks
    // would share one entry.
    key_.assign(text);
    key_.push_back('\0');
    for (int32_t v : {s.px, s.bold ? 1 : 0, static_cast<int32_t>(s.rgb), static_cast<int32_t>(s.outlineArgb),
                      s.outlinePx, s.wrapPx, s.align})
        key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    auto it = map_.find(key_);
    if (it == map_.end()) {
        Entry e;
        // A failure is stored too, with ok false, so the same text isn't rendered again each
        // frame.
        e.ok = Make(text, s, e.img);
        it = map_.emplace(key_, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.ok ? &it->second.img : nullptr;
}

void TextCache::EndFrame() {
    if (map_.size() > kMaxEntries) {
        std::vector<std::pair<uint64_t, const std::string*>> old;
        for (auto& [k, e] : map_)
            if (e.lastUsed < frame_) old.emplace_back(e.lastUsed, &k);
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        // Trims to three quarters of the limit, so that the sort isn't needed again at the next
        // new string: 513 entries lose the 129 oldest and leave 384. Fewer go when most were used
        // in this frame.
        size_t drop = std::min(old.size(), map_.size() - kMaxEntries * 3 / 4);
        std::vector<std::string> keys;
        for (size_t i = 0; i < drop; ++i) keys.push_back(*old[i].second);
        for (auto& k : keys) {
            auto it = map_.find(k);
            if (onForget) onForget(&it->second.img);
            map_.erase(it);
        }
    }
    ++frame_;
}

void TextCache::Clear() {
    if (onForget)
        for (auto& [k, e] : map_) onForget(&e.img);
    map_.clear();
}

}  // namespace engine::render
