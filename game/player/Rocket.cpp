/*
 * Carries one bomb from launch to blast and clean-up. A tween brings it to the origin, and the
 * tween's completion callback runs the detonation, which posts the bomb event, then gathers the
 * colliders inside the blast box and treats them one by one. The bomb's node outlives its picture
 * until a delayed call destroys it, while the small explosions time their own removal.
 */
#include "game/player/Rocket.h"

#include <vector>

#include "engine/core/Messages.h"
#include "engine/flow/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteView.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/enemies/EnemyManager.h"
#include "game/player/Damage.h"
#include "game/player/Item.h"

namespace game {

namespace {
// What the blast removes besides enemies: eggs, droppings and enemy shots.
constexpr TypeItem kHarmful[] = {TypeItem::BulletEnemy9, TypeItem::BulletSpace, TypeItem::Shit,
                                 TypeItem::Trung};
}  // namespace

// Reads the delay once, here, so changing seconds afterwards does not move the removal.
void DestroyAfter::OnCreate() {
    Invoke("Destroy", seconds, [this] { node().Destroy(); });
}

void Rocket::OnDestroy() {
    // The flight tween's callback holds this object, so it must not outlive the bomb.
    engine::Tweens::Kill(node());
}

void Rocket::Init() {
    engine::Tweens::Move(node(), {0, 0, 0}, kFlightTime).SetRealTime().OnComplete([this] { Detonate(); });
}

// Without a template nothing is drawn, but the callers still deal their damage and hide their
// targets. Copies become siblings of the bomb, not children, so its destruction does not take them
// along.
void Rocket::Explosion(engine::Vec3 at) {
    if (!goEff3) return;
    engine::Node& fx = engine::Node::Instantiate(*goEff3, node().parent());
    fx.SetPosition(at);
    fx.SetRotation(0);
    fx.SetActive(true);
    fx.AddComponent<DestroyAfter>(kExplosionLife);
}

void Rocket::Detonate() {
    if (goEff) goEff->node().SetActive(true);
    if (goEff1) goEff1->Stop();
    if (auto* picture = node().GetComponent<engine::SpriteView>()) picture->enabled = false;
    Invoke("Destroy", kLifeAfterBlast, [this] { node().Destroy(); });

    EventDispatcher::Instance().PostEvent(EventID::BulletEnemy);

    std::vector<engine::Collider2D*> found;
    engine::Physics2D::OverlapBox({0, 0}, kBlastSize, 0, found, engine::kAllLayers);
    for (engine::Collider2D* c : found) {
        engine::Node& h = damage::HitNode(*c);
        // Three independent checks: one collider can answer to more than one.
        if (h.CompareTag(tags::kEnemy) && h.parent()) {
            // The tag sits on the collider's node while the hit goes to its parent. Two tagged
            // nodes under one parent therefore cost it 2 x 7 = 14. The explosion is placed first,
            // because the receiver may react to the hit by moving or removing itself.
            Explosion(h.parent()->position());
            engine::Send(*h.parent(), &HitReceiver::OnHit, kDamage);
        }
        if (const Item* item = h.GetComponent<Item>(); item && item->checkTypes(kHarmful)) {
            Explosion(h.position());
            Extensions::HideObject(h);
        }
        // The homing missile.
        if (h.GetComponent<HomingMissile>()) {
            Explosion(h.position());
            Extensions::HideObject(h);
        }
    }
}

}  // namespace game
