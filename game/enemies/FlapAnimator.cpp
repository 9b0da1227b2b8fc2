#include "game/enemies/FlapAnimator.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Time.h"

namespace game {

namespace {

// Spreads the instances' cycles without drawing from the game's random numbers, which replays rely on.
uint32_t gNextPhase = 0;

}  // namespace

void FlapAnimator::OnCreate() {
    view_ = node().GetComponent<engine::SpriteView>();
    phase_ = static_cast<double>(gNextPhase++ % 7) / 7.0;
}

void FlapAnimator::OnActivate() {
    OnFrame();
}

void FlapAnimator::OnFrame() {
    if (interval <= 0) return;
    const double cycles = engine::Time::TimeSinceStart() / interval + phase_ * 2;
    Show(static_cast<int64_t>(std::floor(cycles)) % 2 != 0);
}

void FlapAnimator::Show(bool second) {
    if (!view_) return;
    const engine::SpriteRef& want = second && frameB ? frameB : frameA;
    if (want && view_->sprite != want) view_->sprite = want;
}

}  // namespace game
