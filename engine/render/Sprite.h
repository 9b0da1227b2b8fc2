#pragma once
// Pictures. A Sprite is an image asset (SVG or PNG) by logical path: "sprites/game/ship" is
// <assets>/sprites/game/ship.svg (or .png). Its native size is the file's width and height in pixels; world
// sprites are drawn at 100 pixels per world unit, UI images in canvas units. SVG is rasterised at the size it
// is drawn and cached by the renderer.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// Far above any picture the game draws (its largest SVG is about 64 KB): a file beyond these is a slip or a
// hostile one, and an SVG reader can stall for minutes on a path of a million points.
inline constexpr unsigned long kMaxSvgBytes = 1024 * 1024;
inline constexpr unsigned long kMaxPngBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPictureSide = 8192;  // pixels, either side, as the file states it

class Sprite {
  public:
    static constexpr float kPixelsPerUnit = 100.0f;

    // Cached by path. A missing or unreadable file logs one error naming it and gives an invalid sprite,
    // which the renderer draws as a stand-in (so whatever wears it stays in sight); so does a file above the
    // size limits below, which never reaches the picture reader.
    static std::shared_ptr<const Sprite> Load(std::string_view logical);
    // A plain white picture (used for solid rectangles such as bars and dimmers).
    static std::shared_ptr<const Sprite> White();
    static void ClearCache();

    const std::string& logicalPath() const { return logical_; }
    const std::string& file() const { return file_; }
    bool isVector() const { return vector_; }
    bool valid() const { return valid_; }
    Vec2 nativeSize() const { return size_; }  // pixels
    Vec2 worldSize() const { return size_ / kPixelsPerUnit; }

    Sprite(std::string logical, std::string file, bool vector, Vec2 size, bool valid)
        : logical_(std::move(logical)), file_(std::move(file)), vector_(vector), valid_(valid), size_(size) {}

  private:
    std::string logical_, file_;
    bool vector_ = false, valid_ = false;
    Vec2 size_{};
};
using SpriteRef = std::shared_ptr<const Sprite>;

// What a textured quad draws with; several quads may share one (the backgrounds of a level).
struct Material {
    SpriteRef texture;
    Vec2 offset{};  // texture offset in texture units; scrolling it moves the picture
    Vec2 tiling{1, 1};
    Color color{};
};
using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
