// The input system's part of the frame: the pointer finger goes to the UI router and, independently, to the
// world collider under it.
#include "engine/ui/InputSystem.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Modal.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

template <class Fn>
void EachComponent(Node& n, Fn fn) {
    // By index: a handler may add components to its own node.
    for (size_t i = 0; i < n.components().size(); ++i) {
        Component& c = *n.components()[i];
        if (c.IsCreated() && !c.IsDestroyed()) fn(c);
    }
}

const Touch* FindById(int id) {
    for (int i = 0; i < Input::PointerTouchCount(); ++i)
        if (Input::PointerTouch(i).id == id) return &Input::PointerTouch(i);
    return nullptr;
}

}  // namespace

void InputSystem::BeginFrame() {
    Input::BeginFrame();
}

void InputSystem::EndFrame() {
    Input::EndFrame();
}

void InputSystem::BeforeFramePass() {
    const Touch* t = pointerId_ >= 0 ? FindById(pointerId_) : nullptr;
    if (!t) {
        pointerId_ = -1;
        pressedNode_ = pressedBody_ = {};
        for (int i = 0; i < Input::PointerTouchCount() && !t; ++i)
            if (Input::PointerTouch(i).phase == TouchPhase::Began) t = &Input::PointerTouch(i);
        if (!t) return;
        pointerId_ = t->id;
    }
    const Touch touch = *t;  // handlers may feed input; keep our own copy
    if (touch.phase == TouchPhase::Ended) pointerId_ = -1;

    Camera* cam = Camera::Main();
    if (!cam) return;
    Vec2 world = cam->ScreenToWorld(touch.position).xy();

    switch (touch.phase) {
        case TouchPhase::Began: {
            UiRouter::PointerDown(world, touch.position);
            pressedNode_ = pressedBody_ = {};
            if (Modal::IsOpen()) break;  // the world lies under the overlay
            if (Collider2D* c = Physics2D::OverlapPoint(world)) {
                Node& own = c->node();
                Node& body = c->BodyNode();
                pressedNode_ = own;
                pressedBody_ = &body != &own ? Handle<Node>(body) : Handle<Node>();
                EachComponent(own, [&](Component& comp) { comp.OnPointerPress(world); });
                if (Node* b = UiRouter::Reachable(pressedBody_))
                    EachComponent(*b, [&](Component& comp) { comp.OnPointerPress(world); });
            }
            break;
        }
        case TouchPhase::Moved:
            UiRouter::PointerMove(world, touch.position);
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended: {
            UiRouter::PointerUp(world, touch.position);
            Handle<Node> own = pressedNode_;
            Handle<Node> body = pressedBody_;
            pressedNode_ = pressedBody_ = {};
            if (Node* n = UiRouter::Reachable(own))
                EachComponent(*n, [&](Component& comp) { comp.OnPointerRelease(world); });
            if (Node* n = UiRouter::Reachable(body))
                EachComponent(*n, [&](Component& comp) { comp.OnPointerRelease(world); });
            break;
        }
    }
}

}  // namespace engine
