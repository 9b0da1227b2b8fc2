/*
 * Flies a homing missile by physics steps: Init places it and starts its life timer, each step
 * turns it towards the ship and resets its velocity, and Explode switches it off on timeout or
 * contact.
 */
#include "game/enemies/BulletEnemy12.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Messages.h"
#include "engine/core/Time.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/player/PlayerController.h"

namespace game {

using engine::Vec3;

namespace {
constexpr const char* kExplode = "Explode";
}  // namespace

void BulletEnemy12::OnCreate() {
    EventDispatcher::Instance().RegisterListener(EventID::Disable, this,
                                                 [this](const Payload&) { Extensions::HideObject(node()); });
}

void BulletEnemy12::OnDestroy() {
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::Disable, this);
}

float BulletEnemy12::AimAngle(Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    // Zero degrees points up and angles grow anticlockwise, hence the negated x: a target straight
    // to the right gives -90.
    return std::atan2(-d.x, d.y) * engine::kRad2Deg;
}

void BulletEnemy12::Init(Vec3 posInit) {
    // Drops the timer of an earlier launch, which would otherwise end this flight early.
    CancelInvoke(kExplode);
    node().SetPosition(posInit);
    Invoke(kExplode, kLifeTime, [this] { Explode(); });
    isMove = true;
}

void BulletEnemy12::OnPhysicsStep() {
    if (!isMove) return;
    const float dt = engine::Time::FixedDeltaTime();
    if (const PlayerController* ship = PlayerController::Instance) {
        const float target = AimAngle(node().position(), ship->node().position());
        const float current = node().rotation();
        // Takes the short way round: from 170 to -170 the difference of -340 becomes 20.
        const float delta = std::remainder(target - current, 360.0f);
        node().SetRotation(current + delta * std::min(1.0f, dt * turn));
    }
    const float rad = node().rotation() * engine::kDeg2Rad;
    const engine::Vec2 up{-std::sin(rad), std::cos(rad)};
    if (rocketRigidbody) rocketRigidbody->SetVelocity(up * MissileSpeed);
    if (turn < kFullTurn) {
        // The gain itself grows: with 0.02 s steps it rises by 0.02 a step, taking turn from 2.5
        // past 40 in 61 steps.
        lastTurn += dt * dt * 50;
        turn += lastTurn;
    }
}

void BulletEnemy12::Explode() {
    isMove = false;
    CancelInvoke(kExplode);
    node().SetActive(false);
}

void BulletEnemy12::OnTriggerBegin(engine::Collider2D& other) {
    if (!other.node().CompareTag(tags::kPlayer)) return;
    Explode();
    engine::Send(other.node(), &ShipHitReceiver::OnHit);
}

}  // namespace game
