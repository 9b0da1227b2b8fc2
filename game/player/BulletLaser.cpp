#include "game/player/BulletLaser.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "game/core/Layers.h"
#include "game/player/Damage.h"

namespace game {

namespace {
constexpr int kLaserHitSound = 5;
}

// The beam's texture runs along it, once every half second, for as long as the laser exists.
void BulletLaser::OnCreate() {
    if (!render || !render->material) return;
    engine::MaterialRef mat = render->material;
    mat->offset = {0, 0};
    scroll_ = engine::Tweens::Vector2([mat] { return mat->offset; },
                                      [mat](engine::Vec2 v) { mat->offset = v; }, {1, 0}, 0.5f)
                  .SetEase(engine::Ease::Linear)
                  .SetLoops(-1, engine::LoopType::Restart)
                  .SetTarget(&node());
}

void BulletLaser::OnDestroy() {
    scroll_.Kill();
}

float BulletLaser::GetDamage() {
    const bool max = damage::MaxFire();
    const auto level = static_cast<float>(damage::WeaponLevel());
    if (trnBullet) trnBullet->SetLocalScale({max ? 2.0f : level / 10 + 0.5f, 1, 1});
    return (max ? 6.0f : level / 10 + 0.7f) * damage::ValuePower();
}

void BulletLaser::OnFrame() {
    const engine::Vec3 from = node().position();
    const engine::RaycastHit hit = engine::Physics2D::Raycast(from.xy(), {0, 1}, kLength, layerMask);
    if (!hit) {
        if (trnRender) trnRender->SetLocalScale({1, 1, 1});
        if (goEff) goEff->SetActive(false);
        return;
    }
    engine::Node& h = damage::HitNode(*hit.collider);
    const float yHit = h.position().y;
    damage = GetDamage() * 0.75f;
    // A frozen game (the pause panel) must not keep burning what the beam rests on.
    if (h.CompareTag(tags::kEnemy) && engine::Time::TimeScale() > 0) {
        damage::HitEnemy(h, damage, kLaserHitSound);
    }
    if (trnRender) {
        // An enemy sitting on the gun would give a negative length: the beam then draws nothing.
        trnRender->SetLocalScale({1, std::max(0.0f, (yHit - 0.3f - from.y) / kLength), 1});
        if (goEff) {
            const engine::Vec3 at = trnRender->position();
            goEff->SetPosition({at.x, yHit, at.z});
        }
    }
    if (goEff) goEff->SetActive(true);
}

}  // namespace game
