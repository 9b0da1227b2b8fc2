// The key and gamepad focus. Every frame it shows, the focus is checked against what can be reached now
// (screens switch, panels open and buttons switch off under it) without ever touching the button it had:
// only pointers of buttons found alive this frame are followed.
#include "engine/ui/UiFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Modal.h"

namespace engine {
namespace {

constexpr size_t kPressedKept = 8;  // panels opened from panels, deep enough for any menu

UiNavigator*& Open() {
    static UiNavigator* n = nullptr;
    return n;
}

bool Usable(const Component* c) {
    return c && c->enabled && !c->IsDestroyed();
}

Vec2 Middle(const Node& n) {
    auto* rect = n.GetComponent<UiRect>();
    return rect ? rect->CenterWorld() : n.position().xy();
}

// What a tap at the node's middle would reach: its button, or for a plain element its click receiver.
bool Reachable(Node& n, UiButton* button, const UiFocusable& mark) {
    Node* hit = UiRouter::Pick(Middle(n));
    if (button && UiRouter::ButtonOf(hit) == button) return true;
    if (button && mark.throughCover && hit && hit->parent() == n.parent() && UiRouter::ReceiverOf(hit))
        return true;
    if (button) return false;
    PointerClickReceiver* r = UiRouter::ReceiverOf(&n);
    return r && hit && UiRouter::ReceiverOf(hit) == r;
}

struct Found {
    std::vector<UiButton*> walk;
    UiButton* first = nullptr;
    Node* back = nullptr;  // the topmost back target drawn
};

// A switched-off button is passed over, but the focus stays on one that switches off under it (a plus button
// at its limit) rather than jumping away.
void Collect(Node& n, const UiButton* kept, Found& f) {
    if (!n.activeInHierarchy()) return;
    if (auto* mark = n.GetComponent<UiFocusable>(); Usable(mark)) {
        UiButton* b = n.GetComponent<UiButton>();
        if (!Usable(b)) b = nullptr;
        const bool pressable = !b || b->interactable;
        if ((pressable || b == kept) && (mark->walk || mark->back) && n.GetComponent<UiRect>() &&
            Reachable(n, b, *mark)) {
            if (b && mark->walk) {
                f.walk.push_back(b);
                if (mark->first && pressable) f.first = b;
            }
            if (mark->back && pressable) f.back = &n;
        }
    }
    for (auto& ch : n.children()) Collect(*ch, kept, f);
}

// Canvases bottom first, as they are drawn; under a modal overlay, only the overlay.
Found Gather(const UiButton* kept = nullptr) {
    Found f;
    Scene* scene = Scene::Current();
    if (!scene) return f;
    if (Node* modal = Modal::Root()) {
        Collect(*modal, kept, f);
        return f;
    }
    std::vector<Node*> canvases;
    auto findCanvases = [&](auto& self, Node& n) -> void {
        if (!n.activeInHierarchy()) return;
        if (auto* c = n.GetComponent<Canvas>(); Usable(c)) {
            canvases.push_back(&n);
            return;
        }
        for (auto& ch : n.children()) self(self, *ch);
    };
    for (auto& r : scene->roots()) findCanvases(findCanvases, *r);
    std::stable_sort(canvases.begin(), canvases.end(), [](Node* a, Node* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    for (Node* c : canvases) Collect(*c, kept, f);
    return f;
}

Vec2 Direction(FocusStep s) {
    switch (s) {
        case FocusStep::Up:
            return {0, 1};
        case FocusStep::Down:
            return {0, -1};
        case FocusStep::Left:
            return {-1, 0};
        case FocusStep::Right:
            return {1, 0};
    }
    return {};
}

bool AnyPressed(std::initializer_list<Key> keys) {
    for (Key k : keys)
        if (Input::UiKeyPressed(k)) return true;
    return false;
}

// A scroll view the button lies in brings it to the middle of the view when it is out of the view's middle
// half, so a long map follows the focus.
void ScrollIntoView(UiButton& b) {
    UiScroll* scroll = nullptr;
    for (Node* n = b.node().parent(); n && !scroll; n = n->parent())
        if (auto* s = n->GetComponent<UiScroll>();
            Usable(s) && s->content && b.node().IsDescendantOf(*s->content))
            scroll = s;
    if (!scroll) return;
    auto* view = scroll->node().GetComponent<UiRect>();
    Node* parent = scroll->content->parent();
    if (!view || !parent) return;
    const float scale = parent->lossyScale().y;
    if (std::fabs(scale) < 1e-9f) return;
    const Vec2 at = Middle(b.node()), mid = view->CenterWorld();
    const float half = (view->Max().y - view->Min().y) * std::fabs(scroll->node().lossyScale().y) * 0.5f;
    if (std::fabs(at.y - mid.y) <= half * 0.5f) return;
    Vec3 p = scroll->content->localPosition();
    p.y = std::clamp(p.y + (mid.y - at.y) / scale, std::min(scroll->minY, scroll->maxY),
                     std::max(scroll->minY, scroll->maxY));
    scroll->content->SetLocalPosition(p);
    scroll->velocity = 0;
}

}  // namespace

UiNavigator* UiNavigator::Current() {
    return Open();
}

bool UiNavigator::Walking() {
    return Open() && !Gather().walk.empty();
}

std::vector<UiButton*> UiNavigator::Targets() {
    return Gather().walk;
}

UiButton* UiNavigator::Neighbour(const UiButton& from, FocusStep step,
                                 const std::vector<UiButton*>& targets) {
    if (auto* mark = from.node().GetComponent<UiFocusable>(); Usable(mark)) {
        const Handle<UiButton>* link = step == FocusStep::Up     ? &mark->up
                                       : step == FocusStep::Down ? &mark->down
                                                                 : nullptr;
        if (UiButton* to = link ? link->get() : nullptr;
            to && std::find(targets.begin(), targets.end(), to) != targets.end())
            return to;
    }
    const Vec2 dir = Direction(step), at = Middle(from.node());
    UiButton* best = nullptr;
    float bestScore = 0;
    for (UiButton* t : targets) {
        if (t == &from) continue;
        const Vec2 d = Middle(t->node()) - at;
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        if (along <= 1e-4f) continue;
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = t;
            bestScore = score;
        }
    }
    return best;
}

UiButton* UiNavigator::focused() const {
    // Looked up again among the live buttons: a handler may have hidden or removed it since.
    UiButton* kept = focus_.get();
    if (!engaged_ || !kept) return nullptr;
    auto targets = Gather(kept).walk;
    return std::find(targets.begin(), targets.end(), kept) != targets.end() ? kept : nullptr;
}

void UiNavigator::OnCreate() {
    Open() = this;
    for (size_t i = 0; i < std::size(frame_); ++i) {
        Node*& bar = frame_[i];
        bar = &node().CreateChild(i < 4 ? "FocusEdge" : "FocusFrame");
        bar->AddComponent<UiRect>(Vec2{1, 1});
        auto& img = bar->AddComponent<UiImage>(Sprite::White());
        img.color = color;
        img.raycastTarget = false;
        bar->SetActive(false);
    }
}

void UiNavigator::OnDestroy() {
    if (Open() == this) Open() = nullptr;
}

void UiNavigator::Hide() {
    engaged_ = false;
    focus_.reset();
    walkSeen_.clear();
    pressed_.clear();
}

void UiNavigator::Focus(UiButton* b) {
    focus_ = b;
}

UiButton* UiNavigator::Settle() {
    UiButton* kept = focus_.get();
    Found f = Gather(kept);
    // A panel that opens over the focus without covering it (a popup beside the item that opened it) takes
    // the focus to its first button.
    const bool newFirst =
        f.first && std::none_of(walkSeen_.begin(), walkSeen_.end(),
                                [&f](const Handle<UiButton>& h) { return h.get() == f.first; });
    walkSeen_.assign(f.walk.begin(), f.walk.end());
    if (kept && std::find(f.walk.begin(), f.walk.end(), kept) != f.walk.end()) {
        if (!newFirst) return kept;
        Focus(f.first);
        return f.first;
    }
    // A pressed button that is no longer shown (its screen switched off) will not be returned to.
    std::erase_if(pressed_, [](const Handle<UiButton>& h) {
        UiButton* b = h.get();
        return !b || !b->node().activeInHierarchy();
    });
    for (auto it = pressed_.rbegin(); it != pressed_.rend(); ++it)
        if (UiButton* b = it->get(); std::find(f.walk.begin(), f.walk.end(), b) != f.walk.end()) {
            pressed_.erase(std::next(it).base(), pressed_.end());
            Focus(b);
            return b;
        }
    if (f.walk.empty()) {
        Focus(nullptr);
        return nullptr;
    }
    // A screen that names its first button gets it; else the one nearest the middle of the view.
    UiButton* pick = f.first;
    if (!pick) {
        Vec2 mid{};
        if (Camera* cam = Camera::Main()) mid = cam->node().position().xy();
        float best = 0;
        for (UiButton* b : f.walk) {
            const float d = Vec2::Distance(Middle(b->node()), mid);
            if (!pick || d < best) {
                pick = b;
                best = d;
            }
        }
    }
    Focus(pick);
    return pick;
}

void UiNavigator::Step(FocusStep step) {
    engaged_ = true;
    UiButton* from = Settle();
    if (!from) return;
    if (UiButton* to = Neighbour(*from, step, Gather(from).walk)) {
        Focus(to);
        ScrollIntoView(*to);
    }
}

void UiNavigator::Confirm() {
    engaged_ = true;
    UiButton* b = Settle();
    if (!b || !b->interactable) return;
    std::erase_if(pressed_, [b](const Handle<UiButton>& h) { return h.get() == b; });
    pressed_.emplace_back(b);
    if (pressed_.size() > kPressedKept) pressed_.erase(pressed_.begin());
    b->Click();
}

void UiNavigator::Back() {
    engaged_ = true;
    Node* target = Gather().back;
    if (!target) return;
    if (auto* b = target->GetComponent<UiButton>(); Usable(b)) {
        b->Click();
        return;
    }
    if (PointerClickReceiver* r = UiRouter::ReceiverOf(target)) {
        const Vec2 at = Middle(*target);
        r->OnPointerClick(PointerEvent{at, {}, target});
    }
}

void UiNavigator::OnFrame() {
    for (int i = 0; i < Input::PointerTouchCount(); ++i)
        if (Input::PointerTouch(i).phase == TouchPhase::Began) Hide();

    const bool back = AnyPressed({Key::Escape, Key::Backspace, Key::B});
    const bool confirm = AnyPressed({Key::Enter, Key::Space});
    int steps = 0;
    FocusStep step = FocusStep::Up;
    struct Walk {
        FocusStep step;
        Key arrow, letter;
    };
    static constexpr Walk kWalks[] = {{FocusStep::Up, Key::Up, Key::W},
                                      {FocusStep::Down, Key::Down, Key::S},
                                      {FocusStep::Left, Key::Left, Key::A},
                                      {FocusStep::Right, Key::Right, Key::D}};
    for (const Walk& w : kWalks)
        if (AnyPressed({w.arrow, w.letter})) {
            step = w.step;
            ++steps;
        }

    // The first walking key only shows where the focus is; a back press acts at once.
    if (back) {
        Back();
    } else if ((steps || confirm) && !engaged_) {
        engaged_ = true;
        Settle();
    } else if (confirm) {
        Confirm();
    } else if (steps == 1) {
        Step(step);
    } else if (engaged_) {
        Settle();
    }
}

void UiNavigator::OnLateFrame() {
    DrawFrame();
}

void UiNavigator::DrawFrame() {
    UiButton* b = focused();
    const Vec3 own = node().lossyScale();
    if (!b || std::fabs(own.x) < 1e-9f || std::fabs(own.y) < 1e-9f) {
        for (Node* bar : frame_) bar->SetActive(false);
        return;
    }
    auto* rect = b->node().GetComponent<UiRect>();
    const Vec3 s = b->node().lossyScale();
    const Vec2 half{(rect->Max().x - rect->Min().x) * std::fabs(s.x / own.x) * 0.5f + margin,
                    (rect->Max().y - rect->Min().y) * std::fabs(s.y / own.y) * 0.5f + margin};
    const Vec3 c = node().InverseTransformPoint({rect->CenterWorld().x, rect->CenterWorld().y, 0});
    const float t = thickness;
    struct Bar {
        Vec2 at, size;
    };
    const Bar bars[4] = {{{c.x, c.y + half.y + t / 2}, {2 * (half.x + t), t}},
                         {{c.x, c.y - half.y - t / 2}, {2 * (half.x + t), t}},
                         {{c.x - half.x - t / 2, c.y}, {t, 2 * half.y}},
                         {{c.x + half.x + t / 2, c.y}, {t, 2 * half.y}}};
    // The dark edges first, a little wider on every side, so the gold reads on white and gold alike.
    for (int i = 0; i < 8; ++i) {
        const Bar& at = bars[i % 4];
        const float grow = i < 4 ? 2 * edge : 0;
        Node& bar = *frame_[i];
        bar.SetLocalPosition({at.at.x, at.at.y, 0});
        bar.GetComponent<UiRect>()->size = {at.size.x + grow, at.size.y + grow};
        bar.GetComponent<UiImage>()->color = i < 4 ? edgeColor : color;
        bar.SetActive(true);
    }
}

}  // namespace engine
