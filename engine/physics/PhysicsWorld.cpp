#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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
    if (deg == 0) return v;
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
    // At most eight points: an insertion sort by x then y.
    for (int i = 1; i < m; ++i) {
        Vec2 v = u[i];
        int j = i;
        for (; j > 0 && (u[j - 1].x > v.x || (u[j - 1].x == v.x && u[j - 1].y > v.y)); --j) u[j] = u[j - 1];
        u[j] = v;
    }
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
    const std::string where = "Collider2D on '" + c.node().Path() + "': ";
    if (c.points.size() > b2_maxPolygonVertices) {
        Log::Warning(where + "more than 8 polygon points, the rest are ignored");
    } else if (c.points.size() < 3) {
        Log::Warning(where + "a polygon needs at least 3 points; a speck stands in for it");
    } else {
        std::array<Vec2, b2_maxPolygonVertices> pts{};
        std::copy(c.points.begin(), c.points.end(), pts.begin());
        std::array<b2Vec2, b2_maxPolygonVertices> hull{};
        if (Hull(pts, static_cast<int>(c.points.size()), hull) == 0)
            Log::Warning(where + "the polygon points enclose no area; a speck stands in for it");
    }
}

}  // namespace

WorldFrame WorldFrame::Of(const Node& n) {
    return Child(n.parent() ? Of(*n.parent()) : WorldFrame{}, n);
}

WorldFrame FrameCache::Of(const Node& n) {
    const Node* p = n.parent();
    if (!p) return WorldFrame::Child(WorldFrame{}, n);
    if (p != parent) {
        parent = p;
        frame = WorldFrame::Of(*p);
    }
    return WorldFrame::Child(frame, n);
}

WorldFrame WorldFrame::Child(const WorldFrame& f, const Node& n) {
    Vec3 lp = n.localPosition(), ls = n.localScale();
    float lr = n.localRotation();
    float c = 1, s = 0;
    if (lr != 0) {
        c = std::cos(lr * kDeg2Rad);
        s = std::sin(lr * kDeg2Rad);
    }
    // world = parent * (rotate(lr) * scale(ls)), and our origin is the parent's image of our local position.
    WorldFrame w;
    w.pos = {f.m00 * lp.x + f.m01 * lp.y + f.pos.x, f.m10 * lp.x + f.m11 * lp.y + f.pos.y};
    float l00 = c * ls.x, l01 = -s * ls.y, l10 = s * ls.x, l11 = c * ls.y;
    w.m00 = f.m00 * l00 + f.m01 * l10;
    w.m01 = f.m00 * l01 + f.m01 * l11;
    w.m10 = f.m10 * l00 + f.m11 * l10;
    w.m11 = f.m10 * l01 + f.m11 * l11;
    w.rot = f.rot + lr;
    w.scale = {f.scale.x * ls.x, f.scale.y * ls.y};
    return w;
}

// ---- the world -------------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld* PhysicsWorld::IfAlive() {
    return gWorldGone ? nullptr : &Get();
}

PhysicsWorld::PhysicsWorld() {
    Reset();
}

// A world without a body is made again: which of a pair's two shapes Box2D takes first follows the order
// their proxies were made in, a world's whole history, and that decides which way two overlapping shapes are
// pushed apart. So a new run or test that starts from an empty world plays as it would in a fresh program.
void PhysicsWorld::Reset() {
    if (!world_ || world_->GetBodyCount() == 0) {
        world_.emplace(b2Vec2(0.0f, -9.81f));
        world_->SetContactListener(this);
        world_->SetContactFilter(this);
    }
    world_->SetGravity({0.0f, -9.81f});
    for (uint32_t& m : layerMasks_) m = kAllLayers;
    for (Collider2D* c : colliders_)
        if (c->impl_.ptr->fixture) c->impl_.ptr->fixture->Refilter();
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics2D::SetLayersCollide: layers are 0..31, not " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    auto set = [&](int x, int y) {
        if (collide)
            layerMasks_[x] |= LayerBit(y);
        else
            layerMasks_[x] &= ~LayerBit(y);
    };
    set(a, b);
    set(b, a);
    // Pairs already made between them are looked at again on the next step.
    for (Collider2D* c : colliders_) {
        Collider2D::Impl& im = *c->impl_.ptr;
        if (im.fixture && (im.appliedLayer == a || im.appliedLayer == b)) im.fixture->Refilter();
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (layerMasks_[a] & LayerBit(b)) != 0;
}

PhysicsWorld::~PhysicsWorld() {
    // Components still holding Box2D objects at exit must not touch them any more.
    gWorldGone = true;
    world_->SetContactListener(nullptr);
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

// ---- bodies ----------------------------------------------------------------------------------------------

void PhysicsWorld::ActivateBody(Body2D& b) {
    if (!b.impl_.ptr) b.impl_.ptr = std::make_unique<Body2D::Impl>();
    Body2D::Impl& im = *b.impl_.ptr;
    if (im.body) return;
    Node& n = b.node();
    WorldFrame f = WorldFrame::Of(n);
    b2BodyDef def;
    def.type = ToB2(b.type);
    def.position = ToB2(f.pos);
    def.angle = f.rot * kDeg2Rad;
    def.linearVelocity = ToB2(im.velocity);
    def.angularVelocity = im.angularVelocity * kDeg2Rad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    im.body = world_->CreateBody(&def);
    im.lastNodePos = f.pos;
    im.lastNodeRot = f.rot;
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

void PhysicsWorld::PrepareStorage(Node& root) {
    std::vector<Collider2D*> colliders;
    root.GetComponentsInChildren(colliders, true);
    for (Collider2D* c : colliders)
        if (!c->impl_.ptr) c->impl_.ptr = std::make_unique<Collider2D::Impl>();
    std::vector<Body2D*> bodies;
    root.GetComponentsInChildren(bodies, true);
    for (Body2D* b : bodies) {
        if (!b->impl_.ptr) b->impl_.ptr = std::make_unique<Body2D::Impl>();
        // Room for every collider below that could attach to it.
        b->impl_.ptr->colliders.reserve(colliders.size());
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
    // Copied out rather than moved, so the body keeps its list's storage for its next activation (shots are
    // switched off and on all the time).
    std::vector<Collider2D*>& owned = detached_;
    owned.assign(im->colliders.begin(), im->colliders.end());
    im->colliders.clear();
    for (Collider2D* c : owned) {
        Collider2D::Impl& ci = *c->impl_.ptr;
        im->body->DestroyFixture(ci.fixture);
        ci.fixture = nullptr;
        ci.body = nullptr;
        ++ci.life;
    }
    world_->DestroyBody(im->body);
    im->body = nullptr;
    size_t slot = static_cast<size_t>(im->slot);
    bodies_[slot] = bodies_.back();
    bodies_[slot]->impl_.ptr->slot = static_cast<int>(slot);
    bodies_.pop_back();
    im->slot = -1;
    if (!reattach) return;
    // Colliders that stay live (this body component alone is going) move to the next body up, or their own.
    // Attaching never deactivates a body, so the list stays as it is meanwhile.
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

// ---- colliders -------------------------------------------------------------------------------------------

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
    im.appliedLayer = c.node().layer();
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
    WorldFrame f = WorldFrame::Of(n);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(f.pos);
    def.angle = f.rot * kDeg2Rad;
    im.ownBody = world_->CreateBody(&def);
    CreateFixture(c, *im.ownBody, PlacementOf(c, n));
}

void PhysicsWorld::Detach(Collider2D& c) {
    Collider2D::Impl& im = *c.impl_.ptr;
    if (!im.fixture) return;
    if (im.ownBody) {
        world_->DestroyBody(im.ownBody);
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
    return PlacementOf(c, WorldFrame::Of(bodyNode), bodyNode);
}

ColliderPlacement PhysicsWorld::PlacementOf(const Collider2D& c, const WorldFrame& bodyFrame,
                                            const Node& bodyNode) {
    ColliderPlacement p;
    p.offset = c.offset;
    p.size = c.size;
    p.radius = c.radius;
    const Node& n = c.node();
    if (&n == &bodyNode) {
        p.scale = bodyFrame.scale;
        return p;
    }
    WorldFrame f = n.parent() == &bodyNode ? WorldFrame::Child(bodyFrame, n) : WorldFrame::Of(n);
    p.scale = f.scale;
    p.relPos = Rotate(f.pos - bodyFrame.pos, -bodyFrame.rot);
    p.relRot = f.rot - bodyFrame.rot;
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

// ---- stepping --------------------------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(Collider2D& c) {
    Collider2D::Impl& im = *c.impl_.ptr;
    if (c.enabled != (im.fixture != nullptr)) RefreshCollider(c);
    if (!im.fixture) return;
    if (im.fixture->IsSensor() != c.isTrigger) im.fixture->SetSensor(c.isTrigger);
    if (int layer = c.node().layer(); layer != im.appliedLayer) {
        im.appliedLayer = layer;
        im.fixture->Refilter();
    }
    if (im.body) return;  // placed with its body
    const Node& n = c.node();
    WorldFrame f = frames_.Of(n);
    if (c.shape != im.builtShape || !Near(PlacementOf(c, f, n), im.placement))
        Reshape(c, PlacementOf(c, f, n));
    float a = f.rot * kDeg2Rad;
    b2Vec2 bp = im.ownBody->GetPosition();
    if (bp.x != f.pos.x || bp.y != f.pos.y || im.ownBody->GetAngle() != a)
        im.ownBody->SetTransform(ToB2(f.pos), a);
}

void PhysicsWorld::SyncPlacement(Collider2D& c, const WorldFrame& bodyFrame, const Node& bodyNode) {
    Collider2D::Impl& im = *c.impl_.ptr;
    ColliderPlacement p = PlacementOf(c, bodyFrame, bodyNode);
    if (c.shape != im.builtShape || !Near(p, im.placement)) Reshape(c, p);
}

void PhysicsWorld::SyncBody(Body2D& b) {
    Body2D::Impl& im = *b.impl_.ptr;
    if (im.appliedType != b.type || im.appliedDriven != b.driven || im.appliedFreeze != b.freezeRotation ||
        im.appliedGravity != b.gravityScale || im.appliedLinearDamping != b.linearDamping ||
        im.appliedAngularDamping != b.angularDamping)
        ApplySettings(b);
    else if (im.appliedMass != b.mass)
        ApplyMass(b);
    const Node& n = b.node();
    WorldFrame f = frames_.Of(n);
    for (size_t i = 0; i < im.colliders.size(); ++i) SyncPlacement(*im.colliders[i], f, n);
    b2Body& body = *im.body;
    if (im.simulated) {
        // Moving a simulated body's node by hand teleports the body.
        if (f.pos != im.lastNodePos || f.rot != im.lastNodeRot) {
            body.SetTransform(ToB2(f.pos), f.rot * kDeg2Rad);
            body.SetAwake(true);
        } else if (im.shapeChanged) {
            body.SetTransform(body.GetPosition(), body.GetAngle());
        }
    } else {
        float a = f.rot * kDeg2Rad;
        b2Vec2 bp = body.GetPosition();
        if (bp.x != f.pos.x || bp.y != f.pos.y || body.GetAngle() != a || im.shapeChanged)
            body.SetTransform(ToB2(f.pos), a);
    }
    im.lastNodePos = f.pos;
    im.lastNodeRot = f.rot;
    im.shapeChanged = false;
}

void PhysicsWorld::Sync() {
    frames_.parent = nullptr;
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
    frames_.parent = nullptr;
}

void PhysicsWorld::Rest() {
    // Every awake body costs Box2D an island of its own each step, whether it moved or not, and a pair is
    // tested only when one of its two bodies is awake. So a body the game places is kept awake when it moves
    // by its own velocity or when one of its pairs has no other awake side; the rest sleep through the step
    // and are simply placed again next time. Bodies with the most pairs go first, so that an enemy in a hail
    // of bullets wakes and the bullets around it may sleep. New pairs from this step's moves are made first,
    // so none is missed.
    const_cast<b2ContactManager&>(world_->GetContactManager()).FindNewContacts();
    auto covers = [](b2Body* other) {
        const Body2D* ob = BodyOf(other);
        if (!ob) return false;  // a bodiless collider's own static body
        const Body2D::Impl& oi = *ob->impl_.get();
        return oi.simulated ? other->IsAwake() : oi.keepAwake;
    };
    resting_.clear();
    for (Body2D* b : bodies_) {
        Body2D::Impl& im = *b->impl_.ptr;
        im.keepAwake = false;
        if (im.simulated || im.appliedType == BodyType::Static) continue;
        if (im.velocity.SqrLength() > 0 || im.angularVelocity != 0) {
            im.keepAwake = true;
            continue;
        }
        int pairs = 0;
        for (b2ContactEdge* e = im.body->GetContactList(); e; e = e->next) ++pairs;
        if (pairs > 0) resting_.push_back({pairs, im.slot});
    }
    std::sort(resting_.begin(), resting_.end(), [](const auto& x, const auto& y) {
        return x.first > y.first || (x.first == y.first && x.second < y.second);
    });
    for (const auto& [pairs, slot] : resting_) {
        Body2D::Impl& im = *bodies_[static_cast<size_t>(slot)]->impl_.ptr;
        for (b2ContactEdge* e = im.body->GetContactList(); e && !im.keepAwake; e = e->next)
            im.keepAwake = !covers(e->other);
    }
    for (Body2D* b : bodies_) {
        Body2D::Impl& im = *b->impl_.ptr;
        if (im.simulated || im.appliedType == BodyType::Static) continue;
        b2Body& body = *im.body;
        if (im.keepAwake) {
            body.SetAwake(true);
            // Whatever a contact did to it is undone: it moves only as the game says.
            body.SetLinearVelocity(ToB2(im.velocity));
            body.SetAngularVelocity(im.angularVelocity * kDeg2Rad);
        } else {
            body.SetAwake(false);  // also stops whatever a contact did to it
        }
    }
}

void PhysicsWorld::WriteBack(Body2D& b) {
    Body2D::Impl& im = *b.impl_.ptr;
    b2Body& body = *im.body;
    if (im.simulated) {
        if (!body.IsAwake()) return;
    } else if (im.appliedType == BodyType::Static ||
               (im.velocity.SqrLength() == 0 && im.angularVelocity == 0)) {
        return;
    }
    Node& n = b.node();
    b2Vec2 bp = body.GetPosition();
    n.SetPosition({bp.x, bp.y, n.position().z});
    n.SetRotation(body.GetAngle() * kRad2Deg);
    WorldFrame f = WorldFrame::Of(n);
    im.lastNodePos = f.pos;
    im.lastNodeRot = f.rot;
}

void PhysicsWorld::Step(float dt) {
    if (delivering_) {
        Log::Error("Physics: a step was asked for while contacts were being delivered; skipped");
        return;
    }
    Sync();
    Rest();
    world_->Step(dt, 8, 3);
    for (size_t i = 0; i < bodies_.size(); ++i) WriteBack(*bodies_[i]);
    Deliver();
}

// ---- contacts --------------------------------------------------------------------------------------------

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    began_.push_back({a, b, a->impl_.ptr->life, b->impl_.ptr->life, fa->IsSensor() || fb->IsSensor()});
}

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    if (!ca || !cb) return true;
    return LayersCollide(ca->impl_.get()->appliedLayer, cb->impl_.get()->appliedLayer);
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
