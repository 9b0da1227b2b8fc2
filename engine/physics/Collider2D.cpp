/*
 * Connects a collider component to the fixture PhysicsWorld makes for it. The setters write the
 * field first, because the world reads it back when it creates or refreshes the fixture.
 */
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider2D::Collider2D() = default;
Collider2D::Collider2D(const Collider2D&) = default;

Collider2D::~Collider2D() {
    if (!impl_.ptr) return;
    // Contacts waiting for delivery may still point at this collider, so their entries are blanked
    // as well as the fixture removed.
    if (auto* w = PhysicsWorld::IfAlive()) {
        w->DeactivateCollider(*this);
        w->ForgetCollider(*this);
    }
}

void Collider2D::OnActivate() {
    PhysicsWorld::Get().ActivateCollider(*this);
}
void Collider2D::OnDeactivate() {
    PhysicsWorld::Get().DeactivateCollider(*this);
}
void Collider2D::OnDestroy() {
    PhysicsWorld::Get().DeactivateCollider(*this);
}

void Collider2D::SetTrigger(bool on) {
    isTrigger = on;
    if (impl_.ptr && impl_.ptr->fixture) impl_.ptr->fixture->SetSensor(on);
}

void Collider2D::SetEnabled(bool on) {
    enabled = on;
    if (auto* w = PhysicsWorld::IfAlive()) w->RefreshCollider(*this);
}

Body2D* Collider2D::AttachedBody() const {
    // With a live fixture the recorded body is the answer, null when the collider stands on its
    // own static body; otherwise the parents are searched.
    if (const Impl* im = impl_.get(); im && im->fixture) return im->body;
    return PhysicsWorld::ResolveBody(*this);
}

Node& Collider2D::BodyNode() const {
    Body2D* b = AttachedBody();
    return b ? b->node() : node();
}

void Collider2D::Rebuild() {
    if (auto* w = PhysicsWorld::IfAlive()) w->RebuildCollider(*this);
}

}  // namespace engine
