#pragma once
// The homing missile of enemy kind 14 (Enemy12): launched by the enemy director at the enemy's position, it
// steers its up axis towards the ship, turning harder during about the first second of its first life, flies
// at a constant speed and ends after 3 seconds or on touching the ship, which it hurts.
//
// Template: the component on the missile's node with a simulated Body2D (no gravity) and a trigger collider;
// a child draws the smoke trail.
#include "engine/core/Node.h"
#include "engine/physics/Physics2D.h"
#include "game/enemies/EnemyManager.h"

namespace game {

class BulletEnemy12 : public engine::Behaviour<BulletEnemy12>, public HomingMissile {
  public:
    float MissileSpeed = 4;
    float turn = 2.5f;
    float lastTurn = 0;
    bool isMove = false;
    engine::Handle<engine::Body2D> rocketRigidbody;

    static constexpr float kLifeTime = 3.0f;
    static constexpr float kFullTurn = 40.0f;

    bool IsMoving() const override { return isMove; }
    void Init(engine::Vec3 posInit) override;
    void Explode();
    // The rotation about z (degrees) that points the up axis from `from` at `to`.
    static float AimAngle(engine::Vec3 from, engine::Vec3 to);

    void OnTriggerBegin(engine::Collider2D& other) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
};

}  // namespace game
