#pragma once
// 2D physics on Box2D, hidden behind our own components.
//
// A collider belongs to the nearest Body2D on its node or up its parents; a collider without any body is static.
// Objects the game moves by hand (projectiles, enemies, the ship) use Dynamic bodies with gravity scale 0 and
// `driven` = true: the world takes their pose from the node before every step. Simulated bodies (scattering coins,
// a falling wreck) are Dynamic with `driven` = false: the world writes their pose back to the node after the step.
// Box2D reports contacts only when one of the two bodies is dynamic, which this mapping guarantees.
// Trigger-began and collision-began reach every component of both nodes (OnTriggerBegin / OnCollisionBegin) with
// the other collider. Tags and layers are the node's.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/core/Node.h"

namespace engine {

class PhysicsWorld;

enum class BodyType { Static, Kinematic, Dynamic };

class Body2D : public Behaviour<Body2D> {
public:
    BodyType type = BodyType::Dynamic;
    bool driven = true;        // pose comes from the node (moved by hand) rather than from the simulation
    float gravityScale = 0;
    float mass = 1;
    bool freezeRotation = false;
    float linearDamping = 0;
    float angularDamping = 0.05f;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degPerSec);
    void AddTorque(float torque);  // applied once, as an impulse-like push
    void AddForce(Vec2 f);
    // Switches to simulation (false) or hand-moved (true) at run time.
    void SetDriven(bool on);
    void SetType(BodyType t);
    void SetGravityScale(float g);
    void SetMass(float m);
    void SetFreezeRotation(bool on);
    Vec2 worldPosition() const;

    // Internal: the Box2D body, owned by the world.
    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

public:
    Body2D() = default;
    Body2D(const Body2D& o);
    ~Body2D() override;

private:
    std::unique_ptr<Impl> impl_;
    Vec2 pendingVelocity_{};
    float pendingAngular_ = 0;
    float pendingTorque_ = 0;
};

enum class ShapeType { Circle, Box, Polygon };

class Collider2D : public Behaviour<Collider2D> {
public:
    ShapeType shape = ShapeType::Box;
    Vec2 offset{};
    Vec2 size{1, 1};            // box
    float radius = 0.5f;        // circle
    std::vector<Vec2> points;   // polygon, counter-clockwise, at most 8 (convex)
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.0f;
    float density = 1.0f;

    void SetTrigger(bool on);
    void SetEnabled(bool on);   // a disabled collider takes no part in contacts or queries
    bool IsEnabled() const { return enabled; }
    // The node of the body this collider belongs to, or its own node when it has none.
    Node& BodyNode() const;
    Body2D* AttachedBody() const;
    // After changing shape fields at run time.
    void Rebuild();

    struct Impl;
    Impl* impl() const { return impl_.get(); }

    Collider2D() = default;
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    std::unique_ptr<Impl> impl_;
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t LayerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }

class Physics2D {
public:
    static Vec2 Gravity();
    static void SetGravity(Vec2 g);
    // The topmost collider containing the point (any, when several).
    static Collider2D* OverlapPoint(Vec2 p, uint32_t layerMask = kAllLayers);
    static void OverlapPointAll(Vec2 p, std::vector<Collider2D*>& out, uint32_t layerMask = kAllLayers);
    // The first collider hit along the segment from origin in direction dir for distance (triggers included).
    static RaycastHit Raycast(Vec2 origin, Vec2 dir, float distance, uint32_t layerMask = kAllLayers);
    // Every collider overlapping the box (centre, full size, rotation in degrees), in a stable order.
    static void OverlapBox(Vec2 center, Vec2 size, float angleDeg, std::vector<Collider2D*>& out,
                           uint32_t layerMask = kAllLayers);
    static int BodyCount();
    static int ColliderCount();
};

// The frame system that steps the world; the game and tests add one to the frame loop.
class PhysicsSystem : public FrameSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    int Order() const override { return 10; }
    void PhysicsStep(float dt) override;
};

}  // namespace engine
