// How UI widgets look: images (with button states and fills) and text, placed through their node's transform
// like any world object, so a growing button or a spinning glow needs nothing special.
#include <algorithm>
#include <cmath>

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

namespace engine::render {
namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

uint32_t Rgb(Color c) {
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
    return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// The rect's corners in the node's own space: its UiRect, else the picture's native size about the node.
bool Corners(const UiRect* rect, const Sprite* sprite, Vec2& lo, Vec2& hi) {
    if (rect) {
        lo = rect->Min();
        hi = rect->Max();
    } else if (sprite && sprite->nativeSize().x > 0) {
        hi = sprite->nativeSize() * 0.5f;
        lo = -hi;
    } else {
        lo = hi = {};
    }
    return hi.x > lo.x && hi.y > lo.y;
}

}  // namespace

void Painter::AddUi(const UiParts& parts, const Affine& m) {
    if (parts.image && parts.image->enabled) AddUiImage(parts, m);
    if (parts.text && parts.text->enabled) AddUiText(parts, m);
}

void Painter::AddUiImage(const UiParts& parts, const Affine& m) {
    const UiImage& image = *parts.image;
    SpriteRef sprite = image.sprite;
    Color color = image.color;
    if (const UiButton* b = parts.button; b && b->enabled) {
        // A button's own image shows its state: a disabled look (its picture when it has one, else a tint),
        // or the pressed tint.
        if (!b->interactable) {
            if (b->disabledSprite)
                sprite = b->disabledSprite;
            else
                color = Mul(color, b->disabledTint);
        } else if (b->pressed()) {
            color = Mul(color, b->pressedTint);
        }
    }
    if (!sprite) sprite = Sprite::White();
    if (!sprite->valid()) return;

    Vec2 lo, hi;
    if (!Corners(parts.rect, sprite.get(), lo, hi)) return;
    if (image.preserveAspect && sprite->nativeSize().x > 0 && sprite->nativeSize().y > 0) {
        Vec2 n = sprite->nativeSize(), size = hi - lo;
        float k = std::min(size.x / n.x, size.y / n.y);
        Vec2 fit = n * k, mid = (lo + hi) * 0.5f;
        lo = mid - fit * 0.5f;
        hi = mid + fit * 0.5f;
    }
    float fill = Clamp01(image.fillAmount);
    if (fill <= 0) return;
    float w = hi.x - lo.x, h = hi.y - lo.y;

    raster::Quad q;
    Vec2 o = m.Apply(lo.x, hi.y), a = m.Linear(w * fill, 0), b = m.Linear(0, -h);
    q.ox = o.x, q.oy = o.y, q.ax = a.x, q.ay = a.y, q.bx = b.x, q.by = b.y;
    q.du = fill;
    if (!Visible(q)) return;
    const raster::Image* img = nullptr;
    if (sprite.get() != white_) {
        img = textures_->Get(sprite, m.Linear(w, 0).Length(), b.Length());
        if (!img) return;
    }
    ui_.push_back({img, q, color, raster::Blend::Alpha, SamplingFor(img, q)});
}

void Painter::AddUiText(const UiParts& parts, const Affine& m) {
    const UiText& text = *parts.text;
    if (text.text.empty() || text.color.a <= 0) return;
    // Pixels per canvas unit along each of the node's axes.
    float pxPerUnitX = m.Linear(1, 0).Length(), pxPerUnitY = m.Linear(0, 1).Length();
    if (!(pxPerUnitX > 0 && pxPerUnitY > 0)) return;
    TextStyle st;
    st.px = static_cast<int>(std::lround(std::clamp(text.fontSize * pxPerUnitY, 0.0f, 4096.0f)));
    if (st.px < 1) return;
    st.bold = text.bold;
    st.rgb = Rgb(text.color);
    if (text.outlineWidth > 0 && text.outlineColor.a > 0) {
        st.outlinePx =
            std::max(1, static_cast<int>(std::lround(std::min(text.outlineWidth * pxPerUnitY, 64.0f))));
        st.outlineArgb = (static_cast<uint32_t>(std::lround(Clamp01(text.outlineColor.a) * 255)) << 24) |
                         Rgb(text.outlineColor);
    }
    Vec2 lo{}, hi{};
    if (parts.rect) {
        lo = parts.rect->Min();
        hi = parts.rect->Max();
        st.wrapPx = static_cast<int>(std::lround(std::clamp((hi.x - lo.x) * pxPerUnitX, 0.0f, 16384.0f)));
    }
    st.align = text.align == TextAlign::Left ? 0 : text.align == TextAlign::Right ? 2 : 1;
    const raster::Image* img = nullptr;
    if (text.fitWidth && st.wrapPx > 0) {
        const int room = st.wrapPx;
        st.wrapPx = 0;
        img = texts_->Get(text.text, st);
        // The picture is about proportional to the font size; a few steps settle the outline's share too.
        for (int tries = 0; img && img->w > room && st.px > 1 && tries < 4; ++tries) {
            st.px = std::max(1, std::min(st.px - 1, st.px * room / img->w));
            img = texts_->Get(text.text, st);
        }
    } else {
        img = texts_->Get(text.text, st);
        if (text.fitHeight && parts.rect) {
            const int room = static_cast<int>(std::lround(std::max(0.0f, (hi.y - lo.y) * pxPerUnitY)));
            // Both the lines' height and their count follow the size, so the height goes about with its
            // square: a step by the root of the overrun lands near the largest size that fits, and a few
            // more settle it.
            for (int tries = 0; img && img->h > room && st.px > 1 && tries < 8; ++tries) {
                const float shrink = std::sqrt(static_cast<float>(room) / static_cast<float>(img->h));
                st.px =
                    std::max(1, std::min(st.px - 1, static_cast<int>(static_cast<float>(st.px) * shrink)));
                img = texts_->Get(text.text, st);
            }
        }
    }
    if (!img) return;

    // The picture's size back in canvas units, placed by the alignment inside the rect.
    float w = static_cast<float>(img->w) / pxPerUnitX, h = static_cast<float>(img->h) / pxPerUnitY;
    float x = text.align == TextAlign::Left    ? lo.x
              : text.align == TextAlign::Right ? hi.x - w
                                               : (lo.x + hi.x - w) * 0.5f;
    float top = text.valign == TextVAlign::Top      ? hi.y
                : text.valign == TextVAlign::Bottom ? lo.y + h
                                                    : (lo.y + hi.y + h) * 0.5f;
    raster::Quad q;
    Vec2 o = m.Apply(x, top), a = m.Linear(w, 0), b = m.Linear(0, -h);
    q.ox = o.x, q.oy = o.y, q.ax = a.x, q.ay = a.y, q.bx = b.x, q.by = b.y;
    if (std::fabs(q.ay) < 1e-3f && std::fabs(q.bx) < 1e-3f) {
        // Upright text goes on whole pixels at one texel per pixel, the sharpest it can be.
        q.ox = std::round(q.ox);
        q.oy = std::round(q.oy);
        q.ax = std::copysign(static_cast<float>(img->w), q.ax);
        q.by = std::copysign(static_cast<float>(img->h), q.by);
        q.ay = q.bx = 0;
    }
    if (!Visible(q)) return;
    ui_.push_back({img, q, Color{1, 1, 1, text.color.a}, raster::Blend::Alpha, SamplingFor(img, q)});
}

}  // namespace engine::render
