/*
 * Alternates two shot sequences with the boss's movement. ShotControl is the one place that
 * switches them, and shotCtrl holds the sequence now running, or null. The end of a glide calls
 * Attack, and Attack's timer calls Move, so each step starts the next until the boss is hidden or
 * dies.
 */
#include "game/bosses/Boss2.h"

#include "engine/core/Random.h"
#include "game/core/SoundManager.h"

namespace game {

namespace {
constexpr TypeItem kShower2[] = {TypeItem::Gold, TypeItem::Silver, TypeItem::DuiGa, TypeItem::ThitGa1,
                                 TypeItem::ThitGa2};
constexpr TypeItem kShower3[] = {TypeItem::Gold, TypeItem::Silver, TypeItem::ThitGa1, TypeItem::ThitGa2};
}  // namespace

std::span<const TypeItem> CoinsAndMeat() {
    return kShower3;
}

std::span<const TypeItem> Boss2::ShowerList() const {
    return kShower2;
}

// Adds up all steps of all entries, not just the running one, so the count doesn't drop when the
// pattern switches; empty handles and steps without a pattern count as 0.
int Boss2::ShotsFired() const {
    int n = 0;
    for (const engine::Handle<engine::Node>& entry : goShotList)
        if (const auto* ctrl = entry ? entry->GetComponent<engine::ShotSequence>() : nullptr)
            for (const auto& step : ctrl->steps) n += step.pattern ? step.pattern->Fired() : 0;
    return n;
}

void Boss2::MoveDone() {
    id = -1;
    ShotControl(0);
    SetBar(1);
    Invoke("Move", engine::Random::Range(2.0f, 5.0f), [this] { Move(); });
}

void Boss2::Move() {
    // Pattern 0 runs for the 1 s delay plus the 3 to 6 s glide, so Attack replaces it after 4 to 7
    // s.
    ShotControl(0);
    const float x = engine::Random::Range(-2.5f, 2.5f);
    const float y = engine::Random::Range(0.0f, 3.5f);
    MoveTo(x, y, engine::Random::Range(3.0f, 6.0f), 1, [this] { Attack(); });
}

void Boss2::Attack() {
    ShotControl(1);
    Invoke("Move", engine::Random::Range(5.0f, 6.0f), [this] { Move(); });
}

void Boss2::ShotControl(int index) {
    // A timer or a glide that ends after the death still lands here and must not start a pattern
    // again.
    if (Health <= 0) return;
    if (shotCtrl) shotCtrl->StopShotRoutine();
    const auto i = static_cast<std::size_t>(index);
    // An index outside the list ends with shotCtrl null: the old pattern has stopped and no new
    // one starts.
    engine::Node* entry = index >= 0 && i < goShotList.size() ? goShotList[i].get() : nullptr;
    shotCtrl = entry ? entry->GetComponent<engine::ShotSequence>() : nullptr;
    if (shotCtrl) {
        shotCtrl->StartShotRoutine();
        Play(SoundManager::kBossShot);
        if (index == 1) PlayAttack();
    }
}

void Boss2::OnHit(float prDame) {
    FamilyHit(prDame, ShowerList());
}

void Boss2::BeforeDeathEffect() {
    for (std::size_t i = 0; i < 2 && i < goShotList.size(); ++i)
        if (auto* ctrl = goShotList[i] ? goShotList[i]->GetComponent<engine::ShotSequence>() : nullptr)
            ctrl->StopAllRoutines();
}

}  // namespace game
