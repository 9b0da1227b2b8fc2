#pragma once
// The one Box2D world of a run and the bookkeeping between it and the nodes. Only engine/physics includes
// this.
#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/physics/Physics2D.h"

namespace engine {

// A node's world frame computed in one walk up its parents: the same pose as Node::position(), rotation() and
// lossyScale(), without a sine and cosine for every unrotated level.
struct WorldFrame {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // local -> world linear part
    Vec2 pos{};
    float rot = 0;  // degrees, the sum of the local rotations
    Vec2 scale{1, 1};
    static WorldFrame Of(const Node& n);
    // The frame of `n` whose parent's frame is `parent`.
    static WorldFrame Child(const WorldFrame& parent, const Node& n);
};

// Remembers the last parent frame asked for: the bodies of one holder share it. Valid while no node moves.
struct FrameCache {
    const Node* parent = nullptr;
    WorldFrame frame;
    WorldFrame Of(const Node& n);
};

// Where a collider's fixture was built from; the fixture is reshaped when any of it changes.
struct ColliderPlacement {
    Vec2 relPos{};     // collider node origin in the body's frame
    float relRot = 0;  // degrees
    Vec2 scale{1, 1};  // collider node's lossy scale
    Vec2 offset{}, size{};
    float radius = 0;
    bool operator==(const ColliderPlacement&) const = default;
};

struct Body2D::Impl {
    b2Body* body = nullptr;              // null while inactive
    std::vector<Collider2D*> colliders;  // attached, in attach order
    int slot = -1;                       // index in the world's body list
    Vec2 velocity{};                     // what the game set (driven bodies keep it every step)
    float angularVelocity = 0;           // degrees per second, likewise
    float pendingTorque = 0;
    Vec2 pendingForce{};
    Vec2 lastNodePos{};  // the node's pose after we last wrote or read it
    float lastNodeRot = 0;
    bool shapeChanged = false;  // a fixture was reshaped: refresh its bounds
    bool simulated = false;     // as set up in Box2D: Dynamic and not driven
    bool keepAwake = false;     // placed by the game, and awake for this step (see PhysicsWorld::Rest)
    // The settings the Box2D body was set up with, to notice changes made straight to the fields.
    BodyType appliedType = BodyType::Dynamic;
    bool appliedDriven = true, appliedFreeze = false;
    float appliedGravity = 0, appliedMass = 1, appliedLinearDamping = 0, appliedAngularDamping = 0;
};

struct Collider2D::Impl {
    b2Fixture* fixture = nullptr;
    Body2D* body = nullptr;     // the owner, null when it has a static body of its own
    b2Body* ownBody = nullptr;  // that static body
    int slot = -1;              // index in the world's collider list, -1 while inactive
    uint32_t life = 0;          // bumped whenever the fixture goes, so stale contacts are recognised
    ColliderPlacement placement;
    ShapeType builtShape = ShapeType::Box;
    int appliedLayer = 0;  // the node's layer when its pairs were last filtered
};

class PhysicsWorld final : public b2ContactListener, public b2ContactFilter {
  public:
    // Made on first use; null once the program is shutting down.
    static PhysicsWorld& Get();
    static PhysicsWorld* IfAlive();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& world() { return *world_; }

    // Component lifecycle.
    void ActivateBody(Body2D& b);
    // `reattach`: colliders that stay live move to the next body up (false while the node itself is going).
    void DeactivateBody(Body2D& b, bool reattach = true);
    void ActivateCollider(Collider2D& c);
    void DeactivateCollider(Collider2D& c);
    void ForgetCollider(Collider2D& c);  // its memory is going: drop queued contacts that name it

    // The storage ActivateBody and ActivateCollider would make, made now (Physics2D::PrepareStorage).
    void PrepareStorage(Node& root);
    // Applies a body's settings to its Box2D body (after a setter or a change to the fields).
    void ApplySettings(Body2D& b);
    void ApplyMass(Body2D& b);
    // Puts the collider on its right body, or takes it off when disabled.
    void RefreshCollider(Collider2D& c);
    void RebuildCollider(Collider2D& c);

    // Node poses -> world, then one step, poses -> nodes, then the contacts that began.
    void Sync();
    void Step(float dt);

    // Which layers may touch (queries ignore this; they have masks).
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    void Reset();  // gravity and layer pairs as at start, and an empty world as new

    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int colliderCount() const;

    // The owner a collider would have now: the nearest live Body2D on its node or up its parents.
    static Body2D* ResolveBody(const Collider2D& c);
    static Collider2D* ColliderOf(b2Fixture* f) {
        return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    }
    static Body2D* BodyOf(b2Body* b) { return reinterpret_cast<Body2D*>(b->GetUserData().pointer); }

  private:
    struct Began {
        Collider2D* a;
        Collider2D* b;
        uint32_t lifeA, lifeB;
        bool trigger;
    };

    void BeginContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    void Attach(Collider2D& c);
    void Detach(Collider2D& c);
    void SyncBody(Body2D& b);
    void SyncCollider(Collider2D& c);
    void SyncPlacement(Collider2D& c, const WorldFrame& bodyFrame, const Node& bodyNode);
    void Rest();
    void WriteBack(Body2D& b);
    void Deliver();
    bool Deliverable(const Collider2D* c, uint32_t life) const;
    // Calls the hook on every component of `n`; false when the pair went away meanwhile.
    bool Send(Node& n, size_t entry, bool sideA, bool trigger);

    ColliderPlacement PlacementOf(const Collider2D& c, const Node& bodyNode) const;
    static ColliderPlacement PlacementOf(const Collider2D& c, const WorldFrame& bodyFrame,
                                         const Node& bodyNode);
    void CreateFixture(Collider2D& c, b2Body& body, const ColliderPlacement& p);
    void Reshape(Collider2D& c, const ColliderPlacement& p);

    std::optional<b2World> world_;  // made again by Reset while it holds no body
    std::vector<Body2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Began> began_;
    std::vector<Collider2D*> scratch_;
    std::vector<Collider2D*> detached_;         // DeactivateBody's list of the colliders it takes off
    FrameCache frames_;                         // during Sync
    std::vector<std::pair<int, int>> resting_;  // (pairs, slot) of bodies placed by the game, for Rest
    uint32_t layerMasks_[32];
    bool delivering_ = false;
};

}  // namespace engine
