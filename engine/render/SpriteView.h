#pragma once
// Drawables in the world: a sprite view and a textured quad. Sorting: layer first, then order, then tree
// order.
#include <span>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteView : public Behaviour<SpriteView> {
  public:
    SpriteRef sprite;
    Color color{};
    bool flipX = false, flipY = false;
    int sortingLayer = 0;
    int order = 0;
    // Drawn size in world units before the node's scale; zero means the sprite's own world size. A sprite
    // that cannot be drawn shows a stand-in of this size, else of its own when its file told it, else of the
    // node's collider, else a small square.
    Vec2 size{};

    SpriteView() = default;
    explicit SpriteView(SpriteRef s, int layer = 0, int ord = 0)
        : sprite(std::move(s)), sortingLayer(layer), order(ord) {}
    Vec2 DrawSize() const {
        return (size.x > 0 || size.y > 0) ? size : (sprite ? sprite->worldSize() : Vec2{});
    }
};

// A rectangle of `size` world units showing `material`, whose texture offset can scroll.
class QuadView : public Behaviour<QuadView> {
  public:
    MaterialRef material;
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    int sortingLayer = 0;
    int order = 0;
};

// One picture of a drawable made of several (the slots of a skeleton): a sprite of `size` world units centred
// on the origin of its own placement, which maps it into the node's space as x' = a x + c y + tx,
// y' = b x + d y + ty.
struct SpritePart {
    const SpriteRef* sprite =
        nullptr;  // held by the drawable; nullptr draws nothing, an invalid sprite a stand-in
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 size{};
    Color color{};
};

// A drawable that hands the renderer a list of parts, drawn in list order at one sorting layer and order.
class SpritePartsView : public Component {
  public:
    int sortingLayer = 0;
    int order = 0;
    virtual std::span<const SpritePart> Parts() const = 0;
};

}  // namespace engine
