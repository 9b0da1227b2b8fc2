#pragma once
// 2D physics on Box2D, hidden behind our own components. World units are metres.
//
// Bodies. A collider belongs to the nearest Body2D on its node or up its parents; its fixture sits on that
// body, placed by the collider node's pose relative to the body node, plus `offset`, scaled by the node's
// lossy scale. A collider with no body above it gets a static body of its own that follows its node. Objects
// the game moves by hand (projectiles, enemies, the ship) use Dynamic bodies with `driven` = true: before
// every step the world takes their pose from the node, and their velocity is what the game set (zero unless
// set; a driven body with a velocity moves and writes its pose back). Simulated bodies (`driven` = false,
// Dynamic: scattering coins, a falling wreck) are moved by Box2D and write their world pose back to the node
// after the step; moving their node by hand teleports them. Static and Kinematic bodies follow their node
// like driven ones (a Kinematic one with a velocity moves and writes back too). Box2D reports contacts only
// when one of the two bodies is dynamic, which the driven mapping guarantees; so two colliders without a body
// (both static) never touch, nor do Kinematic bodies with each other or with static ones.
//
// Response. A solid contact pushes only simulated bodies: a driven body acts like a wall of infinite mass (a
// coin bounces off the ship, the ship stays where the game put it); between two non-simulated bodies solid
// contacts are reported but have no response.
//
// Contacts. When a pair of colliders begins touching, after the step:
//   either is a trigger -> OnTriggerBegin(other) on every component of each collider's node;
//   both solid         -> OnCollisionBegin(other) on every component of each collider's node and, when the
//   body
//                         sits on an ancestor, of the body's node too.
// A pair is skipped when either collider was disabled, deactivated or destroyed before its turn; once its
// delivery has started both sides get it. Turning a collider's trigger mode on or off keeps pairs already
// touching (no new begin); disabling and re-enabling it, or deactivating and reactivating its node, makes
// them begin again.
//
// Settings. The public fields are designer values: they are read when the component becomes active, and
// changes made to them at run time are picked up before the next step or query (the setters apply them at
// once). A copy (Node::Instantiate) carries the settings, never the Box2D objects: those are made on
// activation.
//
// Tags and layers are the node's (layer 0..31; masks are LayerBit sums).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/FrameSystem.h"
#include "engine/core/Node.h"

namespace engine {

class PhysicsWorld;

// A pointer that copies as empty: components copy their settings, never their live simulation objects.
template <class T>
class RuntimeOnly {
  public:
    RuntimeOnly() = default;
    RuntimeOnly(const RuntimeOnly&) {}
    RuntimeOnly& operator=(const RuntimeOnly&) = delete;
    ~RuntimeOnly() = default;
    T* get() const { return ptr.get(); }
    std::unique_ptr<T> ptr;
};

enum class BodyType { Static, Kinematic, Dynamic };

class Body2D : public Behaviour<Body2D> {
  public:
    BodyType type = BodyType::Dynamic;
    bool driven = true;  // pose comes from the node (moved by hand) rather than from the simulation
    float gravityScale = 0;
    float mass = 1;  // the body's mass whatever its colliders' sizes and densities
    bool freezeRotation = false;
    float linearDamping = 0;
    float angularDamping = 0.05f;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degPerSec);
    // Applied during the next step only (torque in N·m, force in N); accumulate until then.
    void AddTorque(float torque);
    void AddForce(Vec2 f);
    // Switches to simulation (false) or hand-moved (true) at run time.
    void SetDriven(bool on);
    void SetType(BodyType t);
    void SetGravityScale(float g);
    void SetMass(float m);
    void SetFreezeRotation(bool on);
    // Simulated: the body's pose, which is the node's after the last step. Otherwise the node's.
    Vec2 worldPosition() const;
    bool IsSimulated() const { return type == BodyType::Dynamic && !driven; }

    // Internal: the Box2D side, owned by the world.
    struct Impl;
    Impl* impl() const { return impl_.get(); }

    Body2D();
    Body2D(const Body2D& o);
    ~Body2D() override;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    RuntimeOnly<Impl> impl_;
};

enum class ShapeType { Circle, Box, Polygon };

class Collider2D : public Behaviour<Collider2D> {
  public:
    ShapeType shape = ShapeType::Box;
    Vec2 offset{};             // in the node's space
    Vec2 size{1, 1};           // box, full size
    float radius = 0.5f;       // circle
    std::vector<Vec2> points;  // polygon, convex, at most 8 (a hull is taken; extra points are dropped)
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.0f;
    float density = 1.0f;  // shares the body's mass between its colliders

    void SetTrigger(bool on);
    void SetEnabled(bool on);  // a disabled collider takes no part in contacts or queries
    bool IsEnabled() const { return enabled; }
    // The node of the body this collider belongs to, or its own node when it has none.
    Node& BodyNode() const;
    Body2D* AttachedBody() const;
    // After changing points, friction, bounciness or density at run time (shape, offset, size, radius,
    // trigger mode, the node's layer and scale are followed without it).
    void Rebuild();

    struct Impl;
    Impl* impl() const { return impl_.get(); }

    Collider2D();
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    RuntimeOnly<Impl> impl_;
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};  // surface normal at the hit, zero when the ray starts inside the collider
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t LayerBit(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}

// Queries see every enabled collider on an active node, triggers included, at the nodes' current poses (they
// bring the world up to date first, so they work before any frame has run). Lists come in tree order (the
// order of a depth-first walk of the scene, a node's colliders in component order) and replace the content of
// `out`.
class Physics2D {
  public:
    static Vec2 Gravity();
    static void SetGravity(Vec2 g);  // (0, -9.81) at start
    // The collider containing the point that is latest in tree order (drawn last, so on top).
    static Collider2D* OverlapPoint(Vec2 p, uint32_t layerMask = kAllLayers);
    static void OverlapPointAll(Vec2 p, std::vector<Collider2D*>& out, uint32_t layerMask = kAllLayers);
    // The first collider along the segment from origin in direction dir for distance. A collider containing
    // the origin is hit at distance 0 (the latest in tree order when several do).
    static RaycastHit Raycast(Vec2 origin, Vec2 dir, float distance, uint32_t layerMask = kAllLayers);
    // Every collider overlapping the box (centre, full size, rotation in degrees).
    static void OverlapBox(Vec2 center, Vec2 size, float angleDeg, std::vector<Collider2D*>& out,
                           uint32_t layerMask = kAllLayers);
    // Whether colliders on two layers can touch at all (every pair can at start). Pairs that cannot are never
    // even considered, which is what keeps hundreds of bullets cheap: put them on a layer that ignores
    // itself. Queries are not affected; they have their masks.
    static void SetLayersCollide(int layerA, int layerB, bool collide);
    static bool LayersCollide(int layerA, int layerB);
    // Gravity and layer pairs as at start (a new run, tests).
    static void Reset();
    // Several queries in a row with no node moved in between (one per particle, say): while a Batch lives,
    // the world is brought up to the nodes' poses by the first query only, instead of by each.
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    // Makes the run-time storage of every body and collider on `root` and below, shown or hidden, without any
    // Box2D object: a copy kept hidden for later then allocates nothing here when it is first shown.
    static void PrepareStorage(Node& root);
    static int BodyCount();      // active Body2D components
    static int ColliderCount();  // enabled colliders on active nodes
};

// The frame system that steps the world; the game and tests add one to the frame loop (one at a time). Each
// step: node poses into the world, the Box2D step, simulated poses back to the nodes, then the contacts that
// began.
class PhysicsSystem : public FrameSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;  // leaves the frame loop
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    int Order() const override { return 10; }
    void PhysicsStep(float dt) override;
};

}  // namespace engine
