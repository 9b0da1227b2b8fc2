#include "game/player/BulletPet.h"

#include "engine/core/Messages.h"
#include "engine/flow/Tween.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"

namespace game {

void BulletPet::Init(engine::Vec3 pos) {
    engine::Tweens::Kill(node());
    node().SetPosition(pos);
    node().SetActive(true);
    engine::Node* self = &node();
    engine::Tweens::MoveY(node(), kTop, FlightTime(pos.y)).SetEase(engine::Ease::Linear).OnComplete([self] {
        self->SetActive(false);
    });
}

void BulletPet::OnTriggerBegin(engine::Collider2D& other) {
    engine::Node& touched = other.node();
    if (!touched.CompareTag(tags::kEnemy)) return;
    if (touched.parent()) engine::Send(*touched.parent(), &HitReceiver::OnHit, kDamage);
    node().SetAsFirstSibling();
    node().SetActive(false);
}

}  // namespace game
