#include "engine/render/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/ImageSize.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::unordered_map<std::string, SpriteRef>& Cache() {
    static std::unordered_map<std::string, SpriteRef> c;
    return c;
}

std::string ReadHead(const fs::path& file, size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string s(maxBytes, '\0');
    in.read(s.data(), static_cast<std::streamsize>(maxBytes));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

// The last `maxBytes` of a file.
std::string ReadTail(const fs::path& file, size_t maxBytes) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const auto size = static_cast<size_t>(in.tellg());
    const size_t n = std::min(size, maxBytes);
    in.seekg(static_cast<std::streamoff>(size - n));
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

bool SafeLogical(std::string_view logical) {
    return !logical.empty() && logical.front() != '/' && logical.find("..") == std::string_view::npos;
}

std::string RootsText() {
    std::string s;
    for (auto& r : Assets::Roots()) s += (s.empty() ? "" : ", ") + r.string();
    return s.empty() ? "no asset root" : s;
}

// Empty when the file is small enough for its reader, else why not.
std::string TooLarge(const fs::path& file, bool vector) {
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    const std::uintmax_t limit = vector ? kMaxSvgBytes : kMaxPngBytes;
    if (ec || bytes <= limit) return {};
    return std::to_string(bytes) + " bytes, above the " + std::to_string(limit) + " a" +
           (vector ? "n SVG" : " PNG") + " picture may hold";
}

}  // namespace

SpriteRef Sprite::Load(std::string_view logical) {
    auto& cache = Cache();
    std::string key(logical);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // The first root that holds the picture in either format wins, so a generated root can stand in for a
    // missing source without shadowing it.
    std::optional<fs::path> file;
    bool vector = false;
    if (SafeLogical(logical)) {
        for (auto& root : Assets::Roots()) {
            std::error_code ec;
            for (const char* ext : {".svg", ".png"}) {
                fs::path p = root / (key + ext);
                if (fs::is_regular_file(p, ec)) {
                    file = p;
                    vector = ext[1] == 's';
                    break;
                }
            }
            if (file) break;
        }
    }

    SpriteRef sprite;
    if (!file) {
        Log::Error("sprite '" + key + "' not found: no " + key + ".svg or " + key + ".png under " +
                   RootsText() + "; drawn as a stand-in");
        sprite = std::make_shared<Sprite>(key, std::string(), false, Vec2{}, false);
    } else if (std::string why = TooLarge(*file, vector); !why.empty()) {
        // Refused before the picture reader sees it: a huge path or gradient stalls the reader for minutes.
        Log::Error(Assets::Display(*file) + ": " + why + "; drawn as a stand-in");
        sprite = std::make_shared<Sprite>(key, std::string(), vector, Vec2{}, false);
    } else {
        std::string err;
        std::optional<Vec2> size;
        bool whole = true;
        if (vector) {
            const std::string head = ReadHead(*file, 64 * 1024);
            size = render::SvgSize(head, err);
            // A picture cut short would draw as whatever part of it survived, often nothing at all; its size
            // is still the one it asks for.
            whole = !size || render::SvgWhole(head, ReadTail(*file, 4096), err);
        } else {
            size = render::PngSize(ReadHead(*file, 64), err);
        }
        if (size && (size->x > kMaxPictureSide || size->y > kMaxPictureSide)) {
            err = std::to_string(static_cast<long>(size->x)) + "x" +
                  std::to_string(static_cast<long>(size->y)) + " pixels, above the " +
                  std::to_string(kMaxPictureSide) + " a picture may measure";
            size.reset();
        }
        if (!size || !whole) Log::Error(Assets::Display(*file) + ": " + err + "; drawn as a stand-in");
        sprite = std::make_shared<Sprite>(key, file->string(), vector, size.value_or(Vec2{}),
                                          size.has_value() && whole);
    }
    cache.emplace(std::move(key), sprite);  // failures too, so a missing picture is reported once
    return sprite;
}

SpriteRef Sprite::White() {
    static const SpriteRef white = std::make_shared<Sprite>("white", std::string(), false, Vec2{1, 1}, true);
    return white;
}

void Sprite::ClearCache() {
    Cache().clear();
}

}  // namespace engine
