/*
 * Builds UI pieces as named children of a given parent. Each builder gets its node from Rect,
 * which gives it a size and a position, adds its components and returns the node or the main
 * component, so the caller can go on adjusting it. Button adds its label through Text and its key
 * and gamepad mark through Focus.
 */
#include "game/scene/UiKit.h"

namespace game::ui {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

engine::SpriteRef Sprite(std::string_view name) {
    return engine::Sprite::Load("sprites/" + std::string(name));
}

Node& Rect(Node& parent, std::string name, Vec2 pos, Vec2 size) {
    Node& n = parent.CreateChild(std::move(name));
    n.AddComponent<engine::UiRect>(size);
    n.SetLocalPosition({pos.x, pos.y, 0});
    return n;
}

Node& Panel(Node& parent, std::string name, bool dim) {
    Node& n = Rect(parent, std::move(name), {0, 0}, {720, 1280});
    if (dim) {
        auto& img = n.AddComponent<engine::UiImage>(engine::Sprite::White());
        img.color = {0, 0, 0, 0.6f};
    }
    return n;
}

engine::UiImage& Image(Node& parent, std::string name, std::string_view sprite, Vec2 pos, Vec2 size) {
    auto s = Sprite(sprite);
    // Both sides must be positive for the given size to count: {100, 0} takes the whole native
    // size, not just its height.
    Vec2 sz = (size.x > 0 && size.y > 0) ? size : s->nativeSize();
    Node& n = Rect(parent, std::move(name), pos, sz);
    auto& img = n.AddComponent<engine::UiImage>(s);
    // A picture takes no presses, so it can lie over a button without blocking it.
    img.raycastTarget = false;
    return img;
}

engine::UiImage& SolidImage(Node& parent, std::string name, engine::Color color, Vec2 pos, Vec2 size) {
    Node& n = Rect(parent, std::move(name), pos, size);
    auto& img = n.AddComponent<engine::UiImage>(engine::Sprite::White());
    img.color = color;
    img.raycastTarget = false;
    return img;
}

engine::UiText& Text(Node& parent, std::string name, std::string text, Vec2 pos, Vec2 size, float fontSize,
                     engine::Color color, engine::TextAlign align) {
    Node& n = Rect(parent, std::move(name), pos, size);
    auto& t = n.AddComponent<engine::UiText>(std::move(text), fontSize);
    t.color = color;
    t.align = align;
    // The outline follows the font size: Button's default of 44 gets 3, a size of 29 gets 2.
    t.outlineWidth = fontSize >= 30 ? 3 : 2;
    return t;
}

engine::UiButton& Button(Node& parent, std::string name, std::string_view sprite, std::string label, Vec2 pos,
                         Vec2 size, float fontSize) {
    auto s = Sprite(sprite);
    Vec2 sz = (size.x > 0 && size.y > 0) ? size : s->nativeSize();
    // The hit area never hangs on the picture: a missing or broken one (already reported) leaves a plain
    // plate of the common button size that still takes the press and shows its label.
    const bool drawn = s->valid() && sz.x > 0 && sz.y > 0;
    // Reached only when neither the caller nor the picture gave a usable size; a given {200, 80}
    // stays, even with a broken picture.
    if (!(sz.x > 0 && sz.y > 0)) sz = kButtonSize;
    Node& n = Rect(parent, std::move(name), pos, sz);
    auto& img = n.AddComponent<engine::UiImage>(drawn ? s : engine::Sprite::White());
    if (!drawn) img.color = kInk;
    auto& b = n.AddComponent<engine::UiButton>();
    // On a 360x110 plate the label gets 340x100. An empty label makes no child node.
    if (!label.empty()) Text(n, "Label", std::move(label), {0, 4}, {sz.x - 20, sz.y - 10}, fontSize);
    Focus(b);
    return b;
}

engine::UiFocusable& Focus(engine::UiButton& b) {
    // Button has already added one, so a later call, such as FingerOnly's, changes that same
    // component instead of adding a second.
    if (auto* f = b.node().GetComponent<engine::UiFocusable>()) return *f;
    return b.node().AddComponent<engine::UiFocusable>();
}

void FingerOnly(engine::UiButton& b) {
    Focus(b).walk = false;
}

}  // namespace game::ui
