// The parts of the UI toolkit that do not draw: rect geometry, native sizes, button clicks and labels, and
// the scroll view's drag and inertia. Drawing lives with the renderer; pointer routing is in UiRouter.cpp.
#include "engine/ui/Ui.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {

// ---- UiRect
// ----------------------------------------------------------------------------------------------------

namespace {
// The parent's rect in the parent's own space: its UiRect, or the reference area of a canvas centred on it.
bool ParentRect(const Node& n, Vec2& min, Vec2& max) {
    Node* p = n.parent();
    if (!p) return false;
    if (auto* r = p->GetComponent<UiRect>()) {
        min = r->Min();
        max = r->Max();
        return true;
    }
    if (auto* c = p->GetComponent<Canvas>()) {
        min = c->referenceResolution * -0.5f;
        max = c->referenceResolution * 0.5f;
        return true;
    }
    return false;
}
}  // namespace

void UiRect::Anchor(Vec2 anchor, Vec2 offset) {
    Vec2 min, max;
    Vec2 at = offset;
    if (ParentRect(node(), min, max)) {
        at += Vec2{min.x + anchor.x * (max.x - min.x), min.y + anchor.y * (max.y - min.y)};
    }
    Vec3 lp = node().localPosition();
    node().SetLocalPosition({at.x, at.y, lp.z});
}

bool UiRect::ContainsWorld(Vec2 worldPoint) const {
    // A node squashed to nothing (a panel popping in from scale 0) must not swallow every press.
    Vec3 s = node().lossyScale();
    if (std::fabs(s.x) < 1e-9f || std::fabs(s.y) < 1e-9f) return false;
    Vec3 local = node().InverseTransformPoint({worldPoint.x, worldPoint.y, 0});
    Vec2 lo = Min(), hi = Max();
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

Vec2 UiRect::CenterWorld() const {
    Vec2 c = (Min() + Max()) * 0.5f;
    return node().TransformPoint({c.x, c.y, 0}).xy();
}

// ---- UiImage
// ---------------------------------------------------------------------------------------------------

void UiImage::SetNativeSize() {
    if (!sprite || !sprite->valid()) return;
    auto* rect = node().GetComponent<UiRect>();
    if (!rect) rect = &node().AddComponent<UiRect>();
    // One sprite pixel is one canvas unit, so UI pictures keep the size they were drawn at.
    rect->size = sprite->nativeSize();
}

// ---- UiButton
// --------------------------------------------------------------------------------------------------

void UiButton::Click() {
    // A listener may change the list (rebinding a button from its own handler): run the ones present now.
    auto run = listeners_;
    for (auto& l : run)
        if (l) l();
}

std::string UiButton::Label() const {
    std::vector<UiText*> texts;
    node().GetComponentsInChildren(texts, true);
    for (auto* t : texts)
        if (t->node().activeInHierarchy()) return t->text;
    return texts.empty() ? std::string() : texts.front()->text;
}

// ---- UiScroll
// --------------------------------------------------------------------------------------------------

float UiScroll::PointerY(Vec2 worldPoint) const {
    Node* parent = content ? content->parent() : nullptr;
    Vec3 w{worldPoint.x, worldPoint.y, 0};
    return parent ? parent->InverseTransformPoint(w).y : w.y;
}

void UiScroll::ClampContent() {
    if (!content) return;
    Vec3 p = content->localPosition();
    float lo = std::min(minY, maxY), hi = std::max(minY, maxY);
    float y = std::clamp(p.y, lo, hi);
    if (y != p.y) {
        content->SetLocalPosition({p.x, y, p.z});
        velocity = 0;  // hard stop at the ends: the map does not bounce
    }
}

void UiScroll::BeginDrag(Vec2 worldPoint) {
    if (!enabled || !content) return;
    dragging_ = true;
    velocity = 0;
    dragVel_ = 0;
    movedThisFrame_ = 0;
    grabPointerY_ = PointerY(worldPoint);
    grabContentY_ = content->localPosition().y;
}

void UiScroll::Drag(Vec2 worldPoint) {
    if (!dragging_ || !content) return;
    if (!enabled) {
        EndDrag();
        return;
    }
    Vec3 p = content->localPosition();
    float lo = std::min(minY, maxY), hi = std::max(minY, maxY);
    float y = std::clamp(grabContentY_ + (PointerY(worldPoint) - grabPointerY_), lo, hi);
    movedThisFrame_ += y - p.y;
    content->SetLocalPosition({p.x, y, p.z});
}

namespace {
// The drag speed follows the finger with a short lag, so one jerky frame does not fling the view.
float FollowSpeed(float current, float moved, float dt) {
    if (dt <= 0) return current;
    return Lerp(current, moved / dt, std::min(1.0f, dt * 10.0f));
}
}  // namespace

void UiScroll::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // The movement of the release frame has not been measured yet.
    if (movedThisFrame_ != 0) dragVel_ = FollowSpeed(dragVel_, movedThisFrame_, Time::UnscaledDeltaTime());
    movedThisFrame_ = 0;
    velocity = (inertia && enabled) ? dragVel_ : 0;
    dragVel_ = 0;
}

void UiScroll::OnFrame() {
    // Real time: the map and the paused panels scroll while the game stands still.
    float dt = Time::UnscaledDeltaTime();
    if (dragging_) {
        dragVel_ = FollowSpeed(dragVel_, movedThisFrame_, dt);
        movedThisFrame_ = 0;
        return;
    }
    if (!enabled || !content || velocity == 0 || dt <= 0) return;
    Vec3 p = content->localPosition();
    content->SetLocalPosition({p.x, p.y + velocity * dt, p.z});
    velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    if (std::fabs(velocity) < 1.0f) velocity = 0;
    ClampContent();
}

void UiScroll::OnDeactivate() {
    dragging_ = false;
    velocity = 0;
    dragVel_ = 0;
    movedThisFrame_ = 0;
}

}  // namespace engine
