#include "game/player/Bullet4.h"

#include "engine/core/Messages.h"
#include "engine/flow/Tween.h"
#include "engine/physics/Physics2D.h"
#include "game/core/Extensions.h"
#include "game/core/GameConfig.h"
#include "game/core/Layers.h"
#include "game/core/Messages.h"
#include "game/core/SoundManager.h"
#include "game/player/Bullet.h"
#include "game/player/Damage.h"

namespace game {

namespace {
constexpr int kHitSound = 6;
}

void Bullet4::OnCreate() {
    shots::ListenForDisable(*this);
}

void Bullet4::OnDestroy() {
    shots::StopListening(*this);
}

void Bullet4::Init(float prDamage, float prSpeed, engine::Vec3 pos, float rot, float /*scale*/) {
    node().SetActive(true);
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
    engine::Node& touched = other.node();
    if (touched.CompareTag(tags::kBulletManager)) {
        Extensions::HideObject(node());
        return;
    }
    if (!touched.CompareTag(tags::kEnemy)) return;
    if (SoundManager::Instance) SoundManager::Instance->PlaySoundBulletPlayer(kHitSound);
    engine::Send(touched.parent(), &HitReceiver::OnHit, damage * GameConfig2::TileDamBulletHang2);
    node().SetAsFirstSibling();
    node().SetActive(false);
}

}  // namespace game
