#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Driven bodies meet simulated ones as if they had no give at all; the pose is reset from the node every
// step, so this only decides how a coin bounces off the ship.
constexpr float kDrivenMass = 1.0e6f;
// Box2D cannot take shapes without area (a node scaled to zero while it pops in): they shrink to this
// instead.
constexpr float kMinExtent = 0.005f;
constexpr float kPlacementEpsilon = 1e-5f;

bool gWorldGone = false;

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

Vec2 Rotate(Vec2 v, float deg) {
    float r = deg * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
    }
    return b2_dynamicBody;
}

bool Near(float a, float b) {
    return std::fabs(a - b) <= kPlacementEpsilon;
}
bool Near(Vec2 a, Vec2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}
bool Near(const ColliderPlacement& a, const ColliderPlacement& b) {
    return Near(a.relPos, b.relPos) && Near(a.relRot, b.relRot) && Near(a.scale, b.scale) &&
           Near(a.offset, b.offset) && Near(a.size, b.size) && Near(a.radius, b.radius);
}

bool Going(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (p->IsDestroyPending()) return true;
    return false;
}

float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull (counter-clockwise) of at most eight points, with points closer than Box2D's weld distance
// merged; empty when the points span no area Box2D would accept.
int Hull(std::array<Vec2, b2_maxPolygonVertices>& pts, int n,
         std::array<b2Vec2, b2_maxPolygonVertices>& out) {
    constexpr float kWeld = 0.5f * b2_linearSlop;
    std::array<Vec2, b2_maxPolygonVertices> u{};
    int m = 0;
    for (int i = 0; i < n; ++i) {
        bool dup = false;
        for (int j = 0; j < m && !dup; ++j) dup = (pts[i] - u[j]).SqrLength() < kWeld * kWeld;
        if (!dup) u[m++] = pts[i];
    }
    if (m < 3) return 0;
    std::sort(u.begin(), u.begin() + m,
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::array<Vec2, 2 * b2_maxPolygonVertices> h{};
    int k = 0;
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], u[i]) <= 0) --k;
        h[k++] = u[i];
    }
    for (int i = m - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(h[k - 2], h[k - 1], u[i]) <= 0) --k;
        h[k++] = u[i];
    }
    int count = k - 1;
    if (count < 3) return 0;
    float area = 0;
    for (int i = 0; i < count; ++i) area += Cross(h[0], h[i], h[(i + 1) % count]);
    if (area * 0.5f < 1e-5f) return 0;
    for (int i = 0; i < count; ++i) out[i] = ToB2(h[i]);
    return count;
}

// Fills one of the two shapes from the collider's settings and placement and returns it.
b2Shape& MakeShape(const Collider2D& c, const ColliderPlacement& p, b2CircleShape& circle,
                   b2PolygonShape& poly) {
    auto toBody = [&](Vec2 local) {
        return p.relPos + Rotate({local.x * p.scale.x, local.y * p.scale.y}, p.relRot);
    };
    switch (c.shape) {
        case ShapeType::Circle: {
            circle.m_p = ToB2(toBody(c.offset));
            float s = std::max(std::fabs(p.scale.x), std::fabs(p.scale.y));
            circle.m_radius = std::max(kMinExtent, std::fabs(c.radius) * s);
            return circle;
        }
        case ShapeType::Polygon: {
            std::array<Vec2, b2_maxPolygonVertices> pts{};
            int n = static_cast<int>(std::min<size_t>(c.points.size(), b2_maxPolygonVertices));
            for (int i = 0; i < n; ++i) pts[i] = toBody(c.offset + c.points[static_cast<size_t>(i)]);
            std::array<b2Vec2, b2_maxPolygonVertices> hull{};
            if (int m = Hull(pts, n, hull)) {
                poly.Set(hull.data(), m);
                return poly;
            }
            poly.SetAsBox(kMinExtent, kMinExtent, ToB2(toBody(c.offset)), 0);
            return poly;
        }
        case ShapeType::Box:
            break;
    }
    float hx = std::max(kMinExtent, std::fabs(c.size.x * p.scale.x) * 0.5f);
    float hy = std::max(kMinExtent, std::fabs(c.size.y * p.scale.y) * 0.5f);
    poly.SetAsBox(hx, hy, ToB2(toBody(c.offset)), p.relRot * kDeg2Rad);
    return poly;
}

void WarnPolygon(const Collider2D& c) {
    if (c.shape != ShapeType::Polygon) return;
    if (c.points.size() > b2_maxPolygonVertices)
        Log::Warning("Collider2D on '" + c.node().Path() +
                     "': more than 8 polygon points, the rest are ignored");
    else if (c.points.size() < 3)
        Log::Warning("Collider2D on '" + c.node().Path() + "': a polygon needs at least 3 points");
}

}  // namespace

// ---- the world
// ---------------------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld* PhysicsWorld::IfAlive() {
    return gWorldGone ? nullptr : &Get();
}

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0.0f, -9.81f)) {
    world_.SetContactListener(this);
}

PhysicsWorld::~PhysicsWorld() {
    // Components still holding Box2D objects at exit must not touch them any more.
    gWorldGone = true;
    world_.SetContactListener(nullptr);
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (const Collider2D* c : colliders_) n += c->impl_.get()->fixture != nullptr;
    return n;
}

Body2D* PhysicsWorld::ResolveBody(const Collider2D& c) {
    for (const Node* n = &c.node(); n; n = n->parent())
        if (auto* b = n->GetComponent<Body2D>()) return b;
    return nullptr;
}

// ---- bodies
// ------------------------------------------------------------------------------------------------------

void PhysicsWorld::ActivateBody(Body2D& b) {
    if (!b.impl_.ptr) b.impl_.ptr = std::make_unique<Body2D::Impl>();
    Body2D::Impl& im = *b.impl_.ptr;
    if (im.body) return;
    Node& n = b.node();
    Vec3 p = n.position();
    float rot = n.rotation();
    b2BodyDef def;
    def.type = ToB2(b.type);
    def.position = {p.x, p.y};
    def.angle = rot * kDeg2Rad;
    def.linearVelocity = ToB2(im.velocity);
    def.angularVelocity = im.angularVelocity * kDeg2Rad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    im.body = world_.CreateBody(&def);
    im.lastNodePos = {p.x, p.y};
    im.lastNodeRot = rot;
    im.slot = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    ApplySettings(b);
    if (im.pendingTorque != 0) im.body->ApplyTorque(im.pendingTorque, true);
    if (im.pendingForce.SqrLength() > 0) im.body->ApplyForceToCenter(ToB2(im.pendingForce), true);
    im.pendingTorque = 0;
    im.pendingForce = {};

    // Colliders already live below us (on our own node, or when this body was added late) now belong here.
    // Nodes below that become active after us attach themselves.
    scratch_.clear();
    n.GetComponentsInChildren(scratch_);
    for (Collider2D* c : scratch_) {
        Collider2D::Impl* ci = c->impl_.get();
        if (!ci || ci->slot < 0 || !c->enabled || ci->body == &b || ResolveBody(*c) != &b) continue;
        Detach(*c);
        Attach(*c);
    }
}

void PhysicsWorld::DeactivateBody(Body2D& b, bool reattach) {
    Body2D::Impl* im = b.impl_.get();
    if (!im || !im->body) return;
    if (im->simulated) {
        // A paused simulated body resumes with the motion it had.
        im->velocity = FromB2(im->body->GetLinearVelocity());
        im->angularVelocity = im->body->GetAngularVelocity() * kRad2Deg;
    }
    std::vector<Collider2D*> owned = std::move(im->colliders);
    im->colliders.clear();
    for (Collider2D* c : owned) {
        Collider2D::Impl& ci = *c->impl_.ptr;
        im->body->DestroyFixture(ci.fixture);
        ci.fixture = nullptr;
        ci.body = nullptr;
        ++ci.life;
    }
    world_.DestroyBody(im->body);
    im->body = nullptr;
    size_t slot = static_cast<size_t>(im->slot);
    bodies_[slot] = bodies_.back();
    bodies_[slot]->impl_.ptr->slot = static_cast<int>(slot);
    bodies_.pop_back();
    im->slot = -1;
    if (!reattach) return;
    // Colliders that stay live (this body component alone is going) move to the next body up, or their own.
    for (Collider2D* c : owned)
        if (c->impl_.ptr->slot >= 0 && c->enabled) Attach(*c);
}

void PhysicsWorld::ApplySettings(Body2D& b) {
    Body2D::Impl* im = b.impl_.get();
    if (!im || !im->body) return;
    b2Body& body = *im->body;
    bool wasSimulated = im->simulated;
    bool simulated = b.IsSimulated();
    body.SetType(ToB2(b.type));
    body.SetFixedRotation(b.freezeRotation);
    body.SetGravityScale(simulated ? b.gravityScale : 0.0f);
    body.SetLinearDamping(std::max(0.0f, b.linearDamping));
    body.SetAngularDamping(std::max(0.0f, b.angularDamping));
    // A hand-moved body must stay awake: a sleeping pair is never tested for contacts.
    body.SetSleepingAllowed(simulated);
    if (wasSimulated && !simulated) {
        // Taken over by the game: it stops where it is unless told otherwise.
        im->velocity = {};
        im->angularVelocity = 0;
    }
    if (!simulated && b.type != BodyType::Static) {
        body.SetLinearVelocity(ToB2(im->velocity));
        body.SetAngularVelocity(im->angularVelocity * kDeg2Rad);
    }
    body.SetAwake(true);
    im->simulated = simulated;
    im->appliedType = b.type;
    im->appliedDriven = b.driven;
    im->appliedFreeze = b.freezeRotation;
    im->appliedGravity = b.gravityScale;
    im->appliedLinearDamping = b.linearDamping;
    im->appliedAngularDamping = b.angularDamping;
    ApplyMass(b);
}

void PhysicsWorld::ApplyMass(Body2D& b) {
    Body2D::Impl* im = b.impl_.get();
    if (!im || !im->body) return;
    im->appliedMass = b.mass;
    if (im->appliedType != BodyType::Dynamic) return;
    b2Body& body = *im->body;
    b2MassData md;
    if (!im->simulated) {
        md.mass = kDrivenMass;
        md.center = {0, 0};
        md.I = kDrivenMass;
        body.SetMassData(&md);
        return;
    }
    // Box2D's mass comes from the colliders' densities; keep their share of it but scale to the set mass.
    body.ResetMassData();
    body.GetMassData(&md);
    float m = std::max(b.mass, 1e-4f);
    float c2 = b2Dot(md.center, md.center);
    if (md.mass > 0) {
        float k = m / md.mass;
        float centralI = (md.I - md.mass * c2) * k;
        md.mass = m;
        md.I = std::max(centralI, 1e-6f * m) + m * c2;
    } else {
        // No collider yet: a disc of half a metre, so a torque still turns it.
        md.mass = m;
        md.center = {0, 0};
        md.I = 0.125f * m;
    }
    body.SetMassData(&md);
}

// ---- colliders
// ---------------------------------------------------------------------------------------------------

void PhysicsWorld::ActivateCollider(Collider2D& c) {
    if (!c.impl_.ptr) c.impl_.ptr = std::make_unique<Collider2D::Impl>();
    Collider2D::Impl& im = *c.impl_.ptr;
    if (im.slot >= 0) return;
    im.slot = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    WarnPolygon(c);
    if (c.enabled) Attach(c);
}

void PhysicsWorld::DeactivateCollider(Collider2D& c) {
    Collider2D::Impl* im = c.impl_.get();
    if (!im || im->slot < 0) return;
    Detach(c);
    size_t slot = static_cast<size_t>(im->slot);
    colliders_[slot] = colliders_.back();
    colliders_[slot]->impl_.ptr->slot = static_cast<int>(slot);
    colliders_.pop_back();
    im->slot = -1;
}

void PhysicsWorld::ForgetCollider(Collider2D& c) {
    for (Began& e : began_) {
        if (e.a == &c) e.a = nullptr;
        if (e.b == &c) e.b = nullptr;
    }
}

void PhysicsWorld::Attach(Collider2D& c) {
    Collider2D::Impl& im = *c.impl_.ptr;
    if (im.fixture) return;
    if (Body2D* owner = ResolveBody(c)) {
        Body2D::Impl* bi = owner->impl_.get();
        if (!bi || !bi->body) return;  // its body is not live yet: it picks us up when it is
        CreateFixture(c, *bi->body, PlacementOf(c, owner->node()));
        im.body = owner;
        bi->colliders.push_back(&c);
        ApplyMass(*owner);
        return;
    }
    Node& n = c.node();
    Vec3 p = n.position();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = n.rotation() * kDeg2Rad;
    im.ownBody = world_.CreateBody(&def);
    CreateFixture(c, *im.ownBody, PlacementOf(c, n));
}

void PhysicsWorld::Detach(Collider2D& c) {
    Collider2D::Impl& im = *c.impl_.ptr;
    if (!im.fixture) return;
    if (im.ownBody) {
        world_.DestroyBody(im.ownBody);
        im.ownBody = nullptr;
    } else if (im.body) {
        Body2D::Impl& bi = *im.body->impl_.ptr;
        bi.body->DestroyFixture(im.fixture);
        std::erase(bi.colliders, &c);
        ApplyMass(*im.body);
        im.body = nullptr;
    }
    im.fixture = nullptr;
    ++im.life;
}

void PhysicsWorld::RefreshCollider(Collider2D& c) {
    Collider2D::Impl* im = c.impl_.get();
    if (!im || im->slot < 0) return;
    if (c.enabled && !im->fixture) Attach(c);
    if (!c.enabled && im->fixture) Detach(c);
    if (im->fixture && im->fixture->IsSensor() != c.isTrigger) im->fixture->SetSensor(c.isTrigger);
}

void PhysicsWorld::RebuildCollider(Collider2D& c) {
    Collider2D::Impl* im = c.impl_.get();
    if (!im || im->slot < 0) return;
    RefreshCollider(c);
    if (!im->fixture) return;
    WarnPolygon(c);
    im->fixture->SetFriction(std::max(0.0f, c.friction));
    im->fixture->SetRestitution(std::max(0.0f, c.bounciness));
    im->fixture->SetDensity(std::max(0.0f, c.density));
    Reshape(c, PlacementOf(c, im->body ? im->body->node() : c.node()));
}

ColliderPlacement PhysicsWorld::PlacementOf(const Collider2D& c, const Node& bodyNode) const {
    ColliderPlacement p;
    const Node& n = c.node();
    Vec3 s = n.lossyScale();
    p.scale = {s.x, s.y};
    p.offset = c.offset;
    p.size = c.size;
    p.radius = c.radius;
    if (&n != &bodyNode) {
        Vec3 wp = n.position(), bp = bodyNode.position();
        float br = bodyNode.rotation();
        p.relPos = Rotate({wp.x - bp.x, wp.y - bp.y}, -br);
        p.relRot = n.rotation() - br;
    }
    return p;
}

void PhysicsWorld::CreateFixture(Collider2D& c, b2Body& body, const ColliderPlacement& p) {
    Collider2D::Impl& im = *c.impl_.ptr;
    b2CircleShape circle;
    b2PolygonShape poly;
    b2FixtureDef fd;
    fd.shape = &MakeShape(c, p, circle, poly);
    fd.friction = std::max(0.0f, c.friction);
    fd.restitution = std::max(0.0f, c.bounciness);
    fd.density = std::max(0.0f, c.density);
    fd.isSensor = c.isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    im.fixture = body.CreateFixture(&fd);
    im.placement = p;
    im.builtShape = c.shape;
}

void PhysicsWorld::Reshape(Collider2D& c, const ColliderPlacement& p) {
    Collider2D::Impl& im = *c.impl_.ptr;
    b2Body& body = *im.fixture->GetBody();
    if (c.shape != im.builtShape) {
        // Another kind of shape needs another fixture; its pairs begin again.
        body.DestroyFixture(im.fixture);
        ++im.life;
        CreateFixture(c, body, p);
    } else {
        // Same kind: change it in place so that pairs already touching stay touching (a scale tween must not
        // make a bullet hit twice).
        b2Shape* shape = im.fixture->GetShape();
        b2CircleShape circle;
        b2PolygonShape poly;
        b2Shape& made = MakeShape(c, p, circle, poly);
        if (shape->GetType() == b2Shape::e_circle)
            *static_cast<b2CircleShape*>(shape) = static_cast<b2CircleShape&>(made);
        else
            *static_cast<b2PolygonShape*>(shape) = static_cast<b2PolygonShape&>(made);
        im.placement = p;
    }
    // The fixture's bounds follow on the next transform update of its body.
    if (im.ownBody) {
        im.ownBody->SetTransform(im.ownBody->GetPosition(), im.ownBody->GetAngle());
    } else if (im.body) {
        im.body->impl_.ptr->shapeChanged = true;
        ApplyMass(*im.body);
    }
}

// ---- stepping
// ----------------------------------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(Collider2D& c) {
    Collider2D::Impl& im = *c.impl_.ptr;
    if (c.enabled != (im.fixture != nullptr)) RefreshCollider(c);
    if (!im.fixture) return;
    if (im.fixture->IsSensor() != c.isTrigger) im.fixture->SetSensor(c.isTrigger);
    const Node& n = c.node();
    ColliderPlacement p = PlacementOf(c, im.body ? im.body->node() : n);
    if (c.shape != im.builtShape || !Near(p, im.placement)) Reshape(c, p);
    if (im.ownBody) {
        Vec3 wp = n.position();
        float a = n.rotation() * kDeg2Rad;
        b2Vec2 bp = im.ownBody->GetPosition();
        if (bp.x != wp.x || bp.y != wp.y || im.ownBody->GetAngle() != a)
            im.ownBody->SetTransform({wp.x, wp.y}, a);
    }
}

void PhysicsWorld::SyncBody(Body2D& b) {
    Body2D::Impl& im = *b.impl_.ptr;
    if (im.appliedType != b.type || im.appliedDriven != b.driven || im.appliedFreeze != b.freezeRotation ||
        im.appliedGravity != b.gravityScale || im.appliedLinearDamping != b.linearDamping ||
        im.appliedAngularDamping != b.angularDamping)
        ApplySettings(b);
    else if (im.appliedMass != b.mass)
        ApplyMass(b);
    b2Body& body = *im.body;
    const Node& n = b.node();
    Vec3 p3 = n.position();
    Vec2 p{p3.x, p3.y};
    float rot = n.rotation();
    if (im.simulated) {
        // Moving a simulated body's node by hand teleports the body.
        if (p != im.lastNodePos || rot != im.lastNodeRot) {
            body.SetTransform(ToB2(p), rot * kDeg2Rad);
            body.SetAwake(true);
        } else if (im.shapeChanged) {
            body.SetTransform(body.GetPosition(), body.GetAngle());
        }
    } else {
        float a = rot * kDeg2Rad;
        b2Vec2 bp = body.GetPosition();
        if (bp.x != p.x || bp.y != p.y || body.GetAngle() != a || im.shapeChanged)
            body.SetTransform(ToB2(p), a);
        if (b.type != BodyType::Static) {
            // Whatever a contact did to it is undone: it moves only as the game says.
            body.SetLinearVelocity(ToB2(im.velocity));
            body.SetAngularVelocity(im.angularVelocity * kDeg2Rad);
        }
    }
    im.lastNodePos = p;
    im.lastNodeRot = rot;
    im.shapeChanged = false;
}

void PhysicsWorld::Sync() {
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
}

void PhysicsWorld::WriteBack(Body2D& b) {
    Body2D::Impl& im = *b.impl_.ptr;
    b2Body& body = *im.body;
    if (im.simulated) {
        if (!body.IsAwake()) return;
    } else if (b.type == BodyType::Static || (im.velocity.SqrLength() == 0 && im.angularVelocity == 0)) {
        return;
    }
    Node& n = b.node();
    b2Vec2 bp = body.GetPosition();
    n.SetPosition({bp.x, bp.y, n.position().z});
    n.SetRotation(body.GetAngle() * kRad2Deg);
    Vec3 np = n.position();
    im.lastNodePos = {np.x, np.y};
    im.lastNodeRot = n.rotation();
}

void PhysicsWorld::Step(float dt) {
    if (delivering_) {
        Log::Error("Physics: a step was asked for while contacts were being delivered; skipped");
        return;
    }
    Sync();
    world_.Step(dt, 8, 3);
    for (size_t i = 0; i < bodies_.size(); ++i) WriteBack(*bodies_[i]);
    Deliver();
}

// ---- contacts
// ----------------------------------------------------------------------------------------------------

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    began_.push_back({a, b, a->impl_.ptr->life, b->impl_.ptr->life, fa->IsSensor() || fb->IsSensor()});
}

void PhysicsWorld::PreSolve(b2Contact* contact, const b2Manifold*) {
    // Only a simulated body gives way; between two bodies the game places, a solid contact is news, not a
    // push.
    auto simulated = [](b2Fixture* f) {
        const Body2D* b = BodyOf(f->GetBody());
        return b && b->impl_.get()->simulated;
    };
    if (!simulated(contact->GetFixtureA()) && !simulated(contact->GetFixtureB())) contact->SetEnabled(false);
}

bool PhysicsWorld::Deliverable(const Collider2D* c, uint32_t life) const {
    if (!c) return false;
    const Collider2D::Impl* im = c->impl_.get();
    return im && im->fixture && im->life == life && !c->IsDestroyed() && !Going(c->node());
}

bool PhysicsWorld::Send(Node& n, size_t entry, bool sideA, bool trigger) {
    // Re-read everything after each call: a hook may deactivate, reparent or even delete what we are walking.
    for (size_t k = 0; k < n.components().size(); ++k) {
        Component* comp = n.components()[k].get();
        if (comp->IsDestroyed()) continue;
        Collider2D* other = sideA ? began_[entry].b : began_[entry].a;
        if (trigger)
            comp->OnTriggerBegin(*other);
        else
            comp->OnCollisionBegin(*other);
        if (!began_[entry].a || !began_[entry].b) return false;
    }
    return true;
}

void PhysicsWorld::Deliver() {
    if (began_.empty()) return;
    delivering_ = true;
    for (size_t i = 0; i < began_.size(); ++i) {
        const Began& e = began_[i];
        if (!Deliverable(e.a, e.lifeA) || !Deliverable(e.b, e.lifeB)) continue;
        bool trigger = e.trigger;
        bool alive = true;
        for (int side = 0; side < 2 && alive; ++side) {
            bool sideA = side == 0;
            Collider2D* self = sideA ? began_[i].a : began_[i].b;
            Node* colliderNode = &self->node();
            alive = Send(*colliderNode, i, sideA, trigger);
            if (!alive || trigger) continue;
            self = sideA ? began_[i].a : began_[i].b;
            Body2D* body = ResolveBody(*self);
            if (body && &body->node() != &self->node()) alive = Send(body->node(), i, sideA, trigger);
        }
    }
    began_.clear();
    delivering_ = false;
}

}  // namespace engine
