#include "game/player/BulletPet.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/core/Layers.h"
#include "game/player/Damage.h"

namespace game {

void BulletPet::Init(engine::Vec3 pos) {
    node().SetPosition(pos);
    node().SetActive(true);
}

// Straight up at a constant speed, moved here rather than by a tween: the pet fires eight shots a second and
// a tween for each would cost the heap every time.
void BulletPet::OnFrame() {
    engine::Vec3 p = node().position();
    p.y = std::min(kTop, p.y + engine::Time::DeltaTime() / kSecondsPerUnit);
    node().SetPosition(p);
    if (p.y >= kTop) node().SetActive(false);
}

void BulletPet::OnTriggerBegin(engine::Collider2D& other) {
    engine::Node& touched = other.node();
    if (!touched.CompareTag(tags::kEnemy)) return;
    damage::HitEnemy(touched, kDamage);
    node().SetAsFirstSibling();
    node().SetActive(false);
}

}  // namespace game
