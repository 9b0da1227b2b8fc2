/*
 * Drives the fight with single shot patterns: Move and Attack call each other through the glide's
 * end and a timer, and ShotControl stops the running pattern before it starts the next.
 * Destination is virtual, so a derived boss can change the path and keep the loop.
 */
#include "game/bosses/Boss6.h"

#include "engine/core/Random.h"
#include "game/bosses/Boss2.h"
#include "game/core/SoundManager.h"

namespace game {

int Boss6::ShotsFired() const {
    int n = 0;
    for (const engine::Handle<engine::ShotPattern>& p : lsShotList) n += p ? p->Fired() : 0;
    return n;
}

void Boss6::MoveDone() {
    SetBar(1);
    id = -1;
    Move();
}

engine::Vec2 Boss6::Destination() const {
    return {engine::Random::Range(-2.5f, 2.5f), engine::Random::Range(0.0f, 3.5f)};
}

void Boss6::Move() {
    ShotControl(0);
    const engine::Vec2 to = Destination();
    MoveTo(to.x, to.y, engine::Random::Range(3.0f, 6.0f), 1, [this] { Attack(); });
}

void Boss6::Attack() {
    ShotControl(1);
    Invoke("Move", engine::Random::Range(5.0f, 6.0f), [this] { Move(); });
}

void Boss6::ShotControl(int index) {
    if (Health <= 0) return;
    if (shotCtrl) shotCtrl->Stop();
    const auto i = static_cast<std::size_t>(index);
    // An index outside the list leaves shotCtrl null, which stops the old pattern and starts none.
    shotCtrl = index >= 0 && i < lsShotList.size() ? lsShotList[i].get() : nullptr;
    if (index == 1 && shotCtrl) {
        static constexpr float kCentres[] = {160, 180, 200};
        // Set before Shoot, so the attack about to start uses the angle just drawn.
        shotCtrl->SetCentreAngle(kCentres[engine::Random::RangeInclusive(0, 2)]);
    }
    if (shotCtrl) {
        shotCtrl->Shoot();
        Play(SoundManager::kBossShot);
        if (index == 1) PlayAttack();
    }
}

void Boss6::OnHit(float prDame) {
    FamilyHit(prDame, CoinsAndMeat());
}

}  // namespace game
