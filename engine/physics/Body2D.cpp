/*
 * Keeps a body's motion in a run-time record and mirrors it into a Box2D body while one exists.
 * Motion set earlier waits in the record until PhysicsWorld hands it over on activation. The
 * setters for designer fields write the field first and then ask the world to apply it, which
 * changes nothing while there is no Box2D body. Angular velocity is in degrees here and in radians
 * inside Box2D.
 */
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Body2D::Body2D() = default;
Body2D::Body2D(const Body2D&) = default;

Body2D::~Body2D() {
    if (!impl_.ptr || !impl_.ptr->body) return;
    // Reached without the usual deactivation only when the node is deleted outright; its colliders go with
    // it.
    if (auto* w = PhysicsWorld::IfAlive()) w->DeactivateBody(*this, false);
}

void Body2D::OnActivate() {
    PhysicsWorld::Get().ActivateBody(*this);
}
void Body2D::OnDeactivate() {
    PhysicsWorld::Get().DeactivateBody(*this);
}
// After OnDeactivate this finds no Box2D body left and returns at once.
void Body2D::OnDestroy() {
    PhysicsWorld::Get().DeactivateBody(*this);
}

namespace {
// Makes the record on first use, so a value set before activation is kept; ActivateBody reuses the
// same record.
Body2D::Impl& Runtime(RuntimeOnly<Body2D::Impl>& slot) {
    if (!slot.ptr) slot.ptr = std::make_unique<Body2D::Impl>();
    return *slot.ptr;
}
}  // namespace

Vec2 Body2D::velocity() const {
    const Impl* im = impl_.get();
    if (!im) return {};
    // Contacts can disturb the Box2D velocity of a driven body, so for those the value the game
    // set is returned.
    if (im->body && im->simulated) {
        b2Vec2 v = im->body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return im->velocity;
}

void Body2D::SetVelocity(Vec2 v) {
    Impl& im = Runtime(impl_);
    im.velocity = v;
    if (im.body) im.body->SetLinearVelocity({v.x, v.y});
}

float Body2D::angularVelocity() const {
    const Impl* im = impl_.get();
    if (!im) return 0;
    if (im->body && im->simulated) return im->body->GetAngularVelocity() * kRad2Deg;
    return im->angularVelocity;
}

void Body2D::SetAngularVelocity(float degPerSec) {
    Impl& im = Runtime(impl_);
    im.angularVelocity = degPerSec;
    if (im.body) im.body->SetAngularVelocity(degPerSec * kDeg2Rad);
}

// With no Box2D body yet, torques add up: 2 then 3 wait as 5, applied once on activation and then
// cleared.
void Body2D::AddTorque(float torque) {
    Impl& im = Runtime(impl_);
    if (im.body)
        im.body->ApplyTorque(torque, true);
    else
        im.pendingTorque += torque;
}

void Body2D::AddForce(Vec2 f) {
    Impl& im = Runtime(impl_);
    if (im.body)
        im.body->ApplyForceToCenter({f.x, f.y}, true);
    else
        im.pendingForce += f;
}

void Body2D::SetDriven(bool on) {
    driven = on;
    if (auto* w = PhysicsWorld::IfAlive()) w->ApplySettings(*this);
}

void Body2D::SetType(BodyType t) {
    type = t;
    if (auto* w = PhysicsWorld::IfAlive()) w->ApplySettings(*this);
}

void Body2D::SetGravityScale(float g) {
    gravityScale = g;
    if (auto* w = PhysicsWorld::IfAlive()) w->ApplySettings(*this);
}

void Body2D::SetMass(float m) {
    mass = m;
    if (auto* w = PhysicsWorld::IfAlive()) w->ApplyMass(*this);
}

void Body2D::SetFreezeRotation(bool on) {
    freezeRotation = on;
    if (auto* w = PhysicsWorld::IfAlive()) w->ApplySettings(*this);
}

Vec2 Body2D::worldPosition() const {
    const Impl* im = impl_.get();
    // After a simulated body's node is moved by hand, this still gives the old place until a step
    // or query syncs it.
    if (im && im->body && im->simulated) {
        b2Vec2 p = im->body->GetPosition();
        return {p.x, p.y};
    }
    return node().position().xy();
}

}  // namespace engine
