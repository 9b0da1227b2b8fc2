/*
 * Flies and recycles through the shared shots functions, adding its own speed, damage and hit
 * sound. The hit ratio is applied on contact, so the damage field holds the value before it.
 */
#include "game/player/Bullet4.h"

#include "engine/flow/Tween.h"
#include "engine/physics/Physics2D.h"
#include "game/core/GameConfig.h"
#include "game/player/Bullet.h"
#include "game/player/Damage.h"

namespace game {

namespace {
constexpr int kBullet4HitSound = 6;
}

void Bullet4::OnCreate() {
    shots::ListenForDisable(*this);
}

void Bullet4::OnDestroy() {
    shots::StopListening(*this);
}

void Bullet4::Init(float prDamage, float prSpeed, engine::Vec3 pos, float rot, float /*scale*/) {
    node().SetActive(true);
    // A tween still running from the node's last use would go on changing the scale reset below.
    engine::Tweens::Kill(node());
    node().SetLocalScale({1, 1, 1});
    node().SetPosition(shots::GunPoint() + pos);
    node().SetLocalRotation(rot);
    speed = prSpeed * 0.5f;
    damage = damage::ValuePower() * prDamage;
}

void Bullet4::OnFrame() {
    shots::Fly(node(), speed);
}

void Bullet4::OnTriggerBegin(engine::Collider2D& other) {
    shots::Touch(node(), other, damage * GameConfig2::TileDamBulletHang2, kBullet4HitSound);
}

}  // namespace game
