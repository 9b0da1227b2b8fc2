#pragma once
// One frame of drawing: walks the scene once, top-down, carrying each node's transform to target pixels,
// gathers what is visible as quads, sorts the world and fills the draw list with the world then the
// canvases; a backend draws the list. The lists are kept between frames so a frame allocates nothing once
// they have grown to the scene's size.
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Raster.h"
#include "engine/render/TextCache.h"
#include "engine/render/Textures.h"

namespace engine {
struct RenderStats;
class UiImage;
class UiText;
class UiButton;
class UiRect;
}  // namespace engine

namespace engine::render {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    Vec2 Linear(float x, float y) const { return {a * x + c * y, b * x + d * y}; }
    // this, then the node's own placement (scale, rotation, position) in front of it.
    Affine Then(const Node& n) const;
    Affine Then(const Affine& local) const;
    float Det() const { return a * d - b * c; }
};

// World to target pixels for a camera (or the default view when there is none) on a target of w x h.
struct View {
    Affine toPixels;
    Viewport viewport;  // where the picture goes, in target pixels
    Color background{0.02f, 0.02f, 0.06f, 1};
    float pixelsPerUnit = 75;
    static View For(const Camera* cam, int w, int h);
};

class Painter {
  public:
    // The scene as `view` shows it on a target of w x h pixels, into `out`.
    void Build(int w, int h, const View& view, Textures& textures, TextCache& texts, RenderStats& stats,
               DrawList& out);

  private:
    enum class Kind : uint8_t { Other, Sprite, Parts, Quad, Particles, Canvas, Image, Text, Button, Rect };
    using Item = DrawItem;
    struct CanvasRun {
        int sortingOrder;
        uint32_t begin, end;
    };
    struct UiParts {
        const UiImage* image = nullptr;
        const UiText* text = nullptr;
        const UiButton* button = nullptr;
        const UiRect* rect = nullptr;
    };

    Kind KindOf(const Component& c);
    void Walk(const Node& n, const Affine& parent, int canvasState);
    bool Visible(const raster::Quad& q) const;
    void AddWorld(const Item& it, int layer, int order);
    void AddSprite(const Component& c, const Affine& m);
    void AddParts(const Component& c, const Affine& m);
    // A sprite of `size` world units centred on the origin of `m`.
    void AddPicture(const SpriteRef& sprite, const Affine& m, Vec2 size, Color tint, bool flipX, bool flipY,
                    int layer, int order);
    void AddQuadView(const Component& c, const Affine& m);
    void AddParticles(const Component& c, const Affine& m);
    void AddUi(const UiParts& parts, const Affine& m);  // UiDraw.cpp
    void AddUiImage(const UiParts& parts, const Affine& m);
    void AddUiText(const UiParts& parts, const Affine& m);

    std::unordered_map<const std::type_info*, Kind> kinds_;
    std::vector<Item> world_, ui_;
    std::vector<std::pair<uint64_t, uint32_t>> keys_;
    std::vector<CanvasRun> canvases_;
    uint32_t seq_ = 0;

    // Per frame
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    const View* view_ = nullptr;
    Textures* textures_ = nullptr;
    TextCache* texts_ = nullptr;
    RenderStats* stats_ = nullptr;
    const Sprite* white_ = nullptr;
};

}  // namespace engine::render
