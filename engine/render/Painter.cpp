/*
 * Fills a draw list from the current scene. Build resets the per-frame state and starts Walk at
 * each root; Walk composes transforms on the way down and hands every drawable component to the
 * Add method for its kind. World pictures are culled, then stored with a packed sort key, while
 * interface items go straight into ui_ in walk order, with one index range recorded per open
 * canvas. Build then emits the world in key order, followed by the canvas ranges. The Add methods
 * read the view, textures, stats and clip bounds that Build sets, so they must run inside it.
 */
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"

namespace engine::render {
namespace {

// Passed down Walk by value, so a canvas affects its own node and subtree but not its siblings.
// Under kHiddenCanvas the interface parts are skipped, yet sprites and other world drawables below
// still draw.
enum CanvasState { kNoCanvas = 0, kInCanvas = 1, kHiddenCanvas = 2 };

// The size a picture that cannot be drawn stands in at when nothing else tells it: the collider on its node
// (what the object is hit by), else a small sprite's.
constexpr float kStandInSide = 0.6f;  // world units
Vec2 StandInSize(const Node& n) {
    const auto* col = n.GetComponent<Collider2D>();
    if (!col) return {kStandInSide, kStandInSide};
    Vec2 size{kStandInSide, kStandInSide};
    switch (col->shape) {
        case ShapeType::Box:
            size = col->size;
            break;
        case ShapeType::Circle:
            size = {2 * col->radius, 2 * col->radius};
            break;
        case ShapeType::Polygon:
            if (!col->points.empty()) {
                // Points spanning x from -1 to 3 give a width of 6, not 4: twice the farther side.
                // A polygon without points keeps the default size.
                Vec2 lo = col->points.front(), hi = lo;
                for (Vec2 p : col->points) {
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                // Centred on the node, as the picture is: the farther side of each axis.
                size = {2 * std::max(std::fabs(lo.x), std::fabs(hi.x)),
                        2 * std::max(std::fabs(lo.y), std::fabs(hi.y))};
            }
            break;
    }
    // A zero or negative side, such as from a zero radius or points all on the node's axis, drops
    // both sides back to the default, so the result is always drawable.
    return size.x > 0 && size.y > 0 ? size : Vec2{kStandInSide, kStandInSide};
}

}  // namespace

// Composes parent times local, so a point goes through the node's scale, rotation and move first
// and through this transform last.
Affine Affine::Then(const Node& n) const {
    Vec3 p = n.localPosition(), s = n.localScale();
    float r = n.localRotation();
    float cs = 1, sn = 0;
    // An unrotated node skips the trigonometry and keeps an exact 1 and 0.
    if (r != 0) {
        float rad = r * kDeg2Rad;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    // The node's own matrix: scale, then rotate, then move.
    float la = cs * s.x, lb = sn * s.x, lc = -sn * s.y, ld = cs * s.y;
    Affine o;
    o.a = a * la + c * lb;
    o.b = b * la + d * lb;
    o.c = a * lc + c * ld;
    o.d = b * lc + d * ld;
    o.tx = a * p.x + c * p.y + tx;
    o.ty = b * p.x + d * p.y + ty;
    return o;
}

// Applies l first, then this, so the order matters: a scale of 2 followed by Then of a move by 3
// gives a move of 6.
Affine Affine::Then(const Affine& l) const {
    return {a * l.a + c * l.b, b * l.a + d * l.b,        a * l.c + c * l.d,
            b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
}

View View::For(const Camera* cam, int w, int h) {
    View v;
    float aspect = cam ? cam->aspect : 0.5625f;
    float ortho = cam ? cam->orthographicSize : 6.4f;
    Vec3 centre = cam ? cam->node().position() : Vec3{};
    if (cam) v.background = cam->background;
    Viewport vp = Camera::Letterbox(static_cast<float>(w), static_cast<float>(h), aspect);
    // Whole pixels, so the bars and the picture meet cleanly.
    vp.x = std::round(vp.x);
    // Rounding comes before the scale is taken from vp.h below, so the scale fits the height
    // really drawn.
    vp.y = std::round(vp.y);
    vp.w = std::round(vp.w);
    vp.h = std::round(vp.h);
    v.viewport = vp;
    // orthographicSize is half the visible height: 1280 pixels at 6.4 give 100 pixels per unit. A
    // size of zero or less falls back to 1 rather than dividing by it.
    v.pixelsPerUnit = ortho > 0 ? vp.h / (2 * ortho) : 1;
    float k = v.pixelsPerUnit;
    // World y points up and pixel rows run down, hence -k. The offsets put the camera centre in
    // the middle of the viewport: with k = 100 and centre.y = 2, a point at y = 2 gets +200 and
    // -200 and lands on the middle row.
    v.toPixels = {k, 0, 0, -k, vp.x + vp.w * 0.5f - centre.x * k, vp.y + vp.h * 0.5f + centre.y * k};
    return v;
}

Painter::Kind Painter::KindOf(const Component& c) {
    const std::type_info* t = &typeid(c);
    // The key is the address of the type_info for the object's dynamic type. Should one class have
    // two such objects, that costs a second entry with the same answer.
    auto it = kinds_.find(t);
    if (it != kinds_.end()) return it->second;
    // Decided once per class; subclasses of a drawable draw as it.
    Kind k = Kind::Other;
    // The first match wins, so a class that passes several of these casts takes the earliest kind;
    // reordering the tests can change what it draws as.
    if (dynamic_cast<const SpriteView*>(&c))
        k = Kind::Sprite;
    else if (dynamic_cast<const SpritePartsView*>(&c))
        k = Kind::Parts;
    else if (dynamic_cast<const QuadView*>(&c))
        k = Kind::Quad;
    else if (dynamic_cast<const Particles*>(&c))
        k = Kind::Particles;
    else if (dynamic_cast<const Canvas*>(&c))
        k = Kind::Canvas;
    else if (dynamic_cast<const UiImage*>(&c))
        k = Kind::Image;
    else if (dynamic_cast<const UiText*>(&c))
        k = Kind::Text;
    else if (dynamic_cast<const UiButton*>(&c))
        k = Kind::Button;
    else if (dynamic_cast<const UiRect*>(&c))
        k = Kind::Rect;
    kinds_.emplace(t, k);
    return k;
}

// Tests the box around the four corners, so a turned quad may be kept although only its box
// reaches the clip area, but one that overlaps it is not dropped. Touching an edge exactly counts
// as outside.
bool Painter::Visible(const raster::Quad& q) const {
    float x0 = std::min({q.ox, q.ox + q.ax, q.ox + q.bx, q.ox + q.ax + q.bx});
    float x1 = std::max({q.ox, q.ox + q.ax, q.ox + q.bx, q.ox + q.ax + q.bx});
    float y0 = std::min({q.oy, q.oy + q.ay, q.oy + q.by, q.oy + q.ay + q.by});
    float y1 = std::max({q.oy, q.oy + q.ay, q.oy + q.by, q.oy + q.ay + q.by});
    return x1 > static_cast<float>(clipX0_) && x0 < static_cast<float>(clipX1_) &&
           y1 > static_cast<float>(clipY0_) && y0 < static_cast<float>(clipY1_);
}

void Painter::AddWorld(const Item& it, int layer, int order) {
    // Shifts signed values to 0..65535 so that negative ones sort first: -1 becomes 32767 and 0
    // becomes 32768. Values beyond 16 bits are clamped, so they tie with the limit instead of
    // spilling into the neighbouring field.
    auto bias = [](int v) { return static_cast<uint64_t>(std::clamp(v, -32768, 32767) + 32768); };
    // Layer takes the top 16 bits, order the next 16 and the running number the low 32, so items
    // equal in layer and order keep the order in which they were added.
    uint64_t key = (bias(layer) << 48) | (bias(order) << 32) | seq_++;
    // The index is the size before the push below, so these two lines must stay in this order.
    keys_.emplace_back(key, static_cast<uint32_t>(world_.size()));
    world_.push_back(it);
}

void Painter::AddPicture(const SpriteRef& sprite, const Affine& m, Vec2 sz, Color tint, bool flipX,
                         bool flipY, int layer, int order) {
    if (!sprite) return;
    if (sz.x <= 0 || sz.y <= 0) return;
    raster::Quad q;
    // The quad starts at the picture's top-left corner, with a along the top edge and b down the
    // left one, to match texture rows that run downwards.
    Vec2 o = m.Apply(-sz.x * 0.5f, sz.y * 0.5f), a = m.Linear(sz.x, 0), b = m.Linear(0, -sz.y);
    q.ox = o.x, q.oy = o.y, q.ax = a.x, q.ay = a.y, q.bx = b.x, q.by = b.y;
    // A flip reverses the texture coordinates and leaves the corners alone, so culling and
    // placement do not depend on it.
    if (flipX) q.u0 = 1, q.du = -1;
    if (flipY) q.v0 = 1, q.dv = -1;
    // Culling comes before the texture lookup, so a picture out of view never asks for its image.
    if (!Visible(q)) {
        ++stats_->culled;
        return;
    }
    const raster::Image* img = nullptr;
    // The white sprite keeps a null image, which the rasterizer fills with the plain tint instead
    // of sampling.
    if (sprite.get() != white_) {
        img = sprite->valid() ? textures_->Get(sprite, a.Length(), b.Length()) : nullptr;
        if (!img) {
            // A picture that cannot be drawn (told once when it failed) shows a stand-in where it would be,
            // so what it belongs to can still be seen; only the tint's alpha applies, so a fade still hides
            // it.
            img = textures_->StandIn();
            q.u0 = 0, q.du = 1, q.v0 = 0, q.dv = 1;
            tint = {1, 1, 1, tint.a};
        }
    }
    AddWorld({img, q, tint, raster::Blend::Alpha, SamplingFor(img, q)}, layer, order);
}

void Painter::AddSprite(const Component& c, const Affine& m) {
    const auto& sv = static_cast<const SpriteView&>(c);
    Vec2 size = sv.DrawSize();
    // Only an invalid sprite borrows a size; a valid one with an empty size is dropped by
    // AddPicture.
    if (sv.sprite && (size.x <= 0 || size.y <= 0) && !sv.sprite->valid()) size = StandInSize(c.node());
    AddPicture(sv.sprite, m, size, sv.color, sv.flipX, sv.flipY, sv.sortingLayer, sv.order);
}

void Painter::AddParts(const Component& c, const Affine& m) {
    const auto& pv = static_cast<const SpritePartsView&>(c);
    for (const SpritePart& p : pv.Parts()) {
        if (!p.sprite) continue;
        Vec2 size = p.size;
        if (*p.sprite && (size.x <= 0 || size.y <= 0) && !(*p.sprite)->valid())
            size = {kStandInSide, kStandInSide};
        // Each part's matrix is relative to the node, so it is applied before m. The parts share
        // one layer and order, so they stack in the order Parts() lists them.
        AddPicture(*p.sprite, m.Then(Affine{p.a, p.b, p.c, p.d, p.tx, p.ty}), size, p.color, false, false,
                   pv.sortingLayer, pv.order);
    }
}

void Painter::AddQuadView(const Component& c, const Affine& m) {
    const auto& qv = static_cast<const QuadView&>(c);
    if (!qv.material || qv.size.x <= 0 || qv.size.y <= 0) return;
    const Material& mat = *qv.material;
    if (mat.texture && !mat.texture->valid()) return;
    // The pivot is a fraction of the size from the bottom-left: 0.5 centres the quad on the node,
    // 0 makes it extend right and up from there.
    float x0 = -qv.pivot.x * qv.size.x, y1 = (1 - qv.pivot.y) * qv.size.y;
    raster::Quad q;
    Vec2 o = m.Apply(x0, y1), a = m.Linear(qv.size.x, 0), b = m.Linear(0, -qv.size.y);
    q.ox = o.x, q.oy = o.y, q.ax = a.x, q.ay = a.y, q.bx = b.x, q.by = b.y;
    // The offset and tiling count from the picture's bottom-left, rows run top-down.
    q.u0 = mat.offset.x;
    q.du = mat.tiling.x;
    // With offset 0.25 and tiling 1, v runs from -0.25 at the top to 0.75 at the bottom, so the
    // bottom edge shows the row a quarter of the way up the picture.
    q.v0 = 1 - mat.offset.y - mat.tiling.y;
    q.dv = mat.tiling.y;
    q.wrap = true;
    if (!Visible(q)) {
        ++stats_->culled;
        return;
    }
    const raster::Image* img = nullptr;
    if (mat.texture && mat.texture.get() != white_) {
        // The image is requested at the size of one repeat: 400 pixels at tiling 4 ask for 100.
        // The floor keeps a zero tiling from dividing by zero.
        float tx = std::max(std::fabs(mat.tiling.x), 1e-3f), ty = std::max(std::fabs(mat.tiling.y), 1e-3f);
        img = textures_->Get(mat.texture, a.Length() / tx, b.Length() / ty);
        if (!img) return;
    }
    AddWorld({img, q, mat.color, raster::Blend::Alpha, SamplingFor(img, q)}, qv.sortingLayer, qv.order);
}

void Painter::AddParticles(const Component& c, const Affine& m) {
    const auto& ps = static_cast<const Particles&>(c);
    const auto& live = ps.particles();
    if (live.empty()) return;
    // Sizes are world units scaled with the emitter; positions follow it only when simulated in its space.
    float k = std::sqrt(std::fabs(m.Det()));
    // k is the square root of the area scale, since particles stay square: axes scaled by 2 and 8
    // count as 4. As m ends in pixels, sizes from here on are pixels.
    float biggest = std::max(ps.sizeStart, ps.sizeEnd) * k;
    // Skips the whole emitter when even its largest particle is a quarter pixel or less; written
    // negated so that a NaN size is rejected too.
    if (!(biggest > 0.25f)) return;
    const raster::Image* img = nullptr;
    if (!ps.sprite) {
        img = textures_->Disc();
    } else if (ps.sprite.get() != white_) {
        if (!ps.sprite->valid()) return;
        // One image, fetched at the largest size, serves the whole emitter.
        img = textures_->Get(ps.sprite, biggest, biggest);
        if (!img) return;
    }
    // World-simulated positions need only the camera's transform; applying m to them would add the
    // emitter's placement a second time.
    const Affine& place = ps.worldSpace ? view_->toPixels : m;
    raster::Blend blend = ps.additive ? raster::Blend::Add : raster::Blend::Alpha;
    for (const auto& p : live) {
        // Spawn keeps life at 1e-4 or more, so the division is defined.
        float t = Clamp01(p.age / p.life);
        float px = Lerp(ps.sizeStart, ps.sizeEnd, t) * k;
        if (px <= 0) continue;
        Vec2 centre = place.Apply(p.pos.x, p.pos.y);
        raster::Quad q;
        q.ox = centre.x - px * 0.5f;
        q.oy = centre.y - px * 0.5f;
        // Rotation in m moves the centres of local particles but does not turn the squares.
        q.ax = px;
        q.by = px;
        if (!Visible(q)) {
            ++stats_->culled;
            continue;
        }
        AddWorld({img, q, Color::Lerp(ps.colorStart, ps.colorEnd, t), blend, SamplingFor(img, q)},
                 ps.sortingLayer, ps.order);
    }
}

void Painter::Walk(const Node& n, const Affine& parent, int canvasState) {
    // An inactive node ends the descent, so its subtree is not visited either.
    if (!n.activeInHierarchy()) return;
    Affine m = parent.Then(n);
    UiParts ui;
    bool opensCanvas = false;
    int canvasOrder = 0;
    for (const auto& comp : n.components()) {
        const Component& c = *comp;
        if (c.IsDestroyed()) continue;
        switch (KindOf(c)) {
            case Kind::Sprite:
                if (c.enabled) AddSprite(c, m);
                break;
            case Kind::Parts:
                if (c.enabled) AddParts(c, m);
                break;
            case Kind::Quad:
                if (c.enabled) AddQuadView(c, m);
                break;
            case Kind::Particles:
                if (c.enabled) AddParticles(c, m);
                break;
            case Kind::Canvas:
                // A canvas inside another one draws as part of it.
                if (canvasState == kNoCanvas) {
                    opensCanvas = true;
                    // Changes this call's own copy, which the node's interface parts and its
                    // children then use.
                    canvasState = c.enabled ? kInCanvas : kHiddenCanvas;
                    canvasOrder = static_cast<const Canvas&>(c).sortingOrder;
                }
                break;
            case Kind::Image:
                // Interface parts are collected first and drawn after the loop, because the canvas
                // may come later in the component list. The first of each kind counts, and enabled
                // is not checked here.
                if (!ui.image) ui.image = static_cast<const UiImage*>(&c);
                break;
            case Kind::Text:
                if (!ui.text) ui.text = static_cast<const UiText*>(&c);
                break;
            case Kind::Button:
                if (!ui.button) ui.button = static_cast<const UiButton*>(&c);
                break;
            case Kind::Rect:
                if (!ui.rect) ui.rect = static_cast<const UiRect*>(&c);
                break;
            case Kind::Other:
                break;
        }
    }
    if (opensCanvas && canvasState == kInCanvas) {
        // Since nested canvases do not open a run, everything added until the run is closed
        // belongs to this canvas and the ranges never overlap.
        uint32_t begin = static_cast<uint32_t>(ui_.size());
        AddUi(ui, m);
        for (const auto& ch : n.children()) Walk(*ch, m, canvasState);
        canvases_.push_back({canvasOrder, begin, static_cast<uint32_t>(ui_.size())});
        return;
    }
    // Also reached by a node that has just opened a hidden canvas: it adds no interface items, but
    // its children are still walked.
    if (canvasState == kInCanvas) AddUi(ui, m);
    for (const auto& ch : n.children()) Walk(*ch, m, canvasState);
}

void Painter::Build(int w, int h, const View& view, Textures& textures, TextCache& texts, RenderStats& stats,
                    DrawList& out) {
    view_ = &view;
    textures_ = &textures;
    texts_ = &texts;
    stats_ = &stats;
    white_ = Sprite::White().get();
    world_.clear();
    ui_.clear();
    keys_.clear();
    canvases_.clear();
    seq_ = 0;

    out.width = w;
    out.height = h;
    out.viewport = view.viewport;
    out.background = view.background;
    out.items.clear();
    clipX0_ = out.clipX0();
    clipY0_ = out.clipY0();
    clipX1_ = out.clipX1();
    clipY1_ = out.clipY1();

    // Without a current scene the list stays empty but still carries the size, viewport and
    // background.
    if (Scene* scene = Scene::Current())
        for (const auto& root : scene->roots()) Walk(*root, view.toPixels, kNoCanvas);

    // Sorts small key and index pairs instead of whole items. The running number makes keys
    // distinct, so an unstable sort gives a fixed result.
    std::sort(keys_.begin(), keys_.end());
    for (const auto& [key, index] : keys_) out.items.push_back(world_[index]);
    // Must be stable: canvases with equal sortingOrder keep the order in which the walk finished
    // them.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const CanvasRun& x, const CanvasRun& y) { return x.sortingOrder < y.sortingOrder; });
    for (const CanvasRun& run : canvases_)
        out.items.insert(out.items.end(), ui_.begin() + run.begin, ui_.begin() + run.end);
    // Counts what was kept; culled pictures are tallied separately in stats.
    stats.world = static_cast<int>(world_.size());
    stats.ui = static_cast<int>(ui_.size());
}

}  // namespace engine::render
