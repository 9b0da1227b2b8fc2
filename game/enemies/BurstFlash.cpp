/*
 * Turns the time since the node was last shown into a fraction from 0 to 1, which sets both scale
 * and alpha.
 */
#include "game/enemies/BurstFlash.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace game {

void BurstFlash::OnCreate() {
    view_ = node().GetComponent<engine::SpriteView>();
}

void BurstFlash::OnActivate() {
    start_ = engine::Time::TimeSinceStart();
    Apply(0);
}

void BurstFlash::OnFrame() {
    const float t = duration > 0 ? static_cast<float>(engine::Time::TimeSinceStart() - start_) / duration : 1;
    Apply(std::clamp(t, 0.0f, 1.0f));
}

void BurstFlash::Apply(float t) {
    node().SetLocalScale(startScale + (endScale - startScale) * t);
    // Squared, so the flash fades early: halfway through, alpha is already 0.25.
    if (view_) view_->color.a = (1 - t) * (1 - t);
}

}  // namespace game
