/*
 * Turns each particle hit into enemy damage, working out the weapon level's strength at that
 * moment and updating the stream's emission rate along the way.
 */
#include "game/player/Bullet5.h"

#include "game/core/GameConfig.h"
#include "game/player/Damage.h"

namespace game {

namespace {
constexpr int kBullet5HitSound = 7;
}

void Bullet5::OnCreate() {
    emissionModule = effBullet;
}

float Bullet5::GetDamage() {
    const bool max = damage::MaxFire();
    // As a float, level / 10 keeps its fraction: level 4 gives 5.4, not 5.
    const auto level = static_cast<float>(damage::WeaponLevel());
    if (emissionModule) emissionModule->SetEmissionRate(max ? 30.0f : 2 * level + 10);
    return (max ? 6.0f : level / 10 + 5) * damage::ValuePower() * GameConfig2::TileDamBulletHang2;
}

void Bullet5::OnParticleHit(engine::Node& other) {
    damage::HitEnemy(other, GetDamage(), kBullet5HitSound);
}

}  // namespace game
