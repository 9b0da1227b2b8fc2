// Pointer routing for the UI: what lies under a point, and how a press, its movement and its release turn
// into button clicks, scroll drags and click reports that bubble up the tree.
//
// The router holds what was pressed by handle for the length of one press, and checks that each is still
// there, active and not about to go before it uses it again: the press may well destroy or hide its own
// button.
#include <algorithm>
#include <cmath>

#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/ui/Modal.h"
#include "engine/ui/Ui.h"

namespace engine {

[[maybe_unused]] static const bool joinedUiRouterResets = Resets::Join(&UiRouter::Reset);
namespace {

struct PressState {
    bool held = false;
    Handle<Node> pressNode;  // the element the press landed on
    Handle<UiButton> button;
    Handle<UiScroll> scroll;
    Vec2 pressWorld{};
    bool moved = false;     // travelled past the drag threshold
    bool dragging = false;  // the scroll view took the press
};

PressState& S() {
    static PressState s;
    return s;
}

// Still in the current scene, active and not about to be destroyed.
bool Alive(const Node* n) {
    return n && n->scene() == Scene::Current() && n->activeInHierarchy() && !n->IsDestroyPending();
}
Node* Still(const Handle<Node>& h) {
    Node* n = h.get();
    return Alive(n) ? n : nullptr;
}
template <class T>
T* Still(const Handle<T>& h) {
    T* c = h.get();
    return c && !c->IsDestroyed() && Alive(&c->node()) ? c : nullptr;
}

bool EnabledAndLive(const Component* c) {
    return c && c->enabled && !c->IsDestroyed();
}

bool IsRaycastTarget(const Node& n) {
    if (!n.GetComponent<UiRect>()) return false;  // nothing to hit without an area
    if (auto* b = n.GetComponent<UiButton>(); EnabledAndLive(b)) return true;
    if (auto* img = n.GetComponent<UiImage>(); EnabledAndLive(img) && img->raycastTarget) return true;
    if (auto* t = n.GetComponent<UiText>(); EnabledAndLive(t) && t->raycastTarget) return true;
    return false;
}

void CollectCanvases(Node& n, std::vector<Node*>& out) {
    if (!n.activeInHierarchy()) return;
    if (auto* c = n.GetComponent<Canvas>(); EnabledAndLive(c)) {
        out.push_back(&n);  // a canvas inside a canvas draws as part of it
        return;
    }
    for (auto& ch : n.children()) CollectCanvases(*ch, out);
}

// Walks a canvas tree from the top of the drawing down: later siblings first, children before their parent.
Node* PickIn(Node& n, Vec2 p) {
    if (!n.activeInHierarchy()) return nullptr;
    const auto& kids = n.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Node* hit = PickIn(**it, p)) return hit;
    if (IsRaycastTarget(n) && n.GetComponent<UiRect>()->ContainsWorld(p)) return &n;
    return nullptr;
}

template <class T>
T* BubbleTo(Node* from) {
    for (Node* n = from; n; n = n->parent())
        if (auto* c = n->GetComponent<T>(); EnabledAndLive(c)) return c;
    return nullptr;
}

PointerClickReceiver* ReceiverFor(Node* from) {
    for (Node* n = from; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* r = dynamic_cast<PointerClickReceiver*>(c.get()); r && !c->IsDestroyed()) return r;
    return nullptr;
}

// World units per canvas unit for the canvas an element is drawn on.
float CanvasScale(const Node* n) {
    for (const Node* p = n; p; p = p->parent())
        if (p->GetComponent<Canvas>()) return std::max(1e-6f, std::fabs(p->lossyScale().y));
    return Canvas::kWorldPerUnit;
}

void Release(PressState& s) {
    if (auto* b = Still(s.button)) b->SetPressed(false);
    if (auto* sc = Still(s.scroll); sc && s.dragging) sc->EndDrag();
    s = PressState{};
}

void CollectButtons(Node& n, std::vector<UiButton*>& out) {
    if (!n.activeInHierarchy()) return;
    for (auto& c : n.components())
        if (auto* b = dynamic_cast<UiButton*>(c.get()); b && EnabledAndLive(b)) out.push_back(b);
    for (auto& ch : n.children()) CollectButtons(*ch, out);
}

}  // namespace

Node* UiRouter::Reachable(const Handle<Node>& h) {
    return Still(h);
}

Node* UiRouter::Pick(Vec2 worldPoint) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Under a modal overlay only the overlay can be hit.
    if (Node* modal = Modal::Root()) return Alive(modal) ? PickIn(*modal, worldPoint) : nullptr;
    std::vector<Node*> canvases;
    for (auto& r : scene->roots()) CollectCanvases(*r, canvases);
    std::stable_sort(canvases.begin(), canvases.end(), [](Node* a, Node* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (Node* hit = PickIn(**it, worldPoint)) return hit;
    return nullptr;
}

void UiRouter::PointerDown(Vec2 worldPoint, Vec2 /*screen*/) {
    auto& s = S();
    if (s.held) Release(s);  // a second press without a release: the first one is abandoned
    s.held = true;
    s.pressWorld = worldPoint;
    Node* pressed = Pick(worldPoint);
    s.pressNode = pressed;
    if (!pressed) return;
    if (auto* b = BubbleTo<UiButton>(pressed)) {
        s.button = b;
        if (b->interactable) b->SetPressed(true);
    }
    if (auto* sc = BubbleTo<UiScroll>(pressed)) s.scroll = sc;
}

void UiRouter::PointerMove(Vec2 worldPoint, Vec2 /*screen*/) {
    auto& s = S();
    if (!s.held) return;
    UiScroll* scroll = Still(s.scroll);
    UiButton* button = Still(s.button);
    Node* pressed = Still(s.pressNode);
    if (!pressed) s.pressNode = {};
    if (!s.moved) {
        float canvasUnits = Vec2::Distance(worldPoint, s.pressWorld) / CanvasScale(pressed);
        if (canvasUnits > kDragThreshold) {
            s.moved = true;
            if (scroll && scroll->enabled) {
                // The scroll view takes the press: the button under the finger will not fire.
                s.dragging = true;
                scroll->BeginDrag(s.pressWorld);
                if (button) button->SetPressed(false);
                s.button = {};
                button = nullptr;
            }
        }
    }
    if (s.dragging) {
        if (scroll) scroll->Drag(worldPoint);
        return;
    }
    // The pressed look follows the finger on and off the button, as the release would.
    if (button && button->interactable) button->SetPressed(BubbleTo<UiButton>(Pick(worldPoint)) == button);
}

void UiRouter::PointerUp(Vec2 worldPoint, Vec2 screen) {
    auto& s = S();
    if (!s.held) return;
    PointerMove(worldPoint, screen);
    PressState done = s;
    Release(s);  // the state is clean before any handler runs: a handler may press, load or destroy

    if (done.dragging) return;
    Node* under = Pick(worldPoint);
    if (UiButton* b = Still(done.button)) {
        if (b->interactable && BubbleTo<UiButton>(under) == b) b->Click();
        return;
    }
    Node* pressed = Still(done.pressNode);
    if (done.button.assigned() || done.moved || !pressed) return;
    PointerClickReceiver* r = ReceiverFor(pressed);
    if (r && ReceiverFor(under) == r) r->OnPointerClick(PointerEvent{worldPoint, screen, pressed});
}

void UiRouter::ActiveButtons(std::vector<UiButton*>& out) {
    Scene* scene = Scene::Current();
    if (!scene) return;
    // Under a modal overlay only its buttons can be pressed.
    if (Node* modal = Modal::Root()) {
        if (Alive(modal)) CollectButtons(*modal, out);
        return;
    }
    for (auto& r : scene->roots()) CollectButtons(*r, out);
}

UiButton* UiRouter::ButtonOf(Node* n) {
    return BubbleTo<UiButton>(n);
}

PointerClickReceiver* UiRouter::ReceiverOf(Node* n) {
    return ReceiverFor(n);
}

bool UiRouter::PointerHeld() {
    return S().held;
}

void UiRouter::Reset() {
    S() = PressState{};
}

}  // namespace engine
