/*
 * Switches a boss projectile's node off on either of two events or past a set distance, and passes
 * its touches on to the player's node.
 */
#include "game/bosses/BulletBoss.h"

#include "engine/core/Messages.h"
#include "engine/physics/Physics2D.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"

namespace game {

void BulletBoss::OnCreate() {
    auto off = [this](const Payload&) { node().SetActive(false); };
    EventDispatcher& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::BulletEnemy, this, off);
    bus.RegisterListener(EventID::Disable, this, off);
}

void BulletBoss::OnDestroy() {
    // The callbacks capture this object, so they must not outlive it; with no bus there is nothing
    // to remove.
    if (auto* bus = EventDispatcher::Existing()) {
        bus->RemoveListener(EventID::BulletEnemy, this);
        bus->RemoveListener(EventID::Disable, this);
    }
}

void BulletBoss::OnFrame() {
    const engine::Vec3 p = node().position();
    // Squares are compared, sparing a root: at (6, 8) the sum is exactly 100, so it stays.
    if (p.x * p.x + p.y * p.y > kRadius * kRadius) node().SetActive(false);
}

void BulletBoss::OnTriggerBegin(engine::Collider2D& other) {
    engine::Node& touched = other.node();
    if (touched.CompareTag(tags::kPlayer)) engine::Send(touched, &ShipHitReceiver::OnHit);
}

}  // namespace game
