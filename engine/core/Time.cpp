/*
 * Advances the scaled and real clocks once a frame, and joins Resets so that a fresh run starts
 * from zero.
 */
#include "engine/core/Time.h"

#include "engine/core/Resets.h"

namespace engine {

[[maybe_unused]] static const bool joinedTimeResets = Resets::Join(&Time::Reset);

void Time::BeginFrame(float unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    if (unscaledDelta > 0.1f) unscaledDelta = 0.1f;  // a stall must not teleport everything
    ++frame_;
    unscaledDelta_ = unscaledDelta;
    const float scale = frozen_ ? 0.0f : scale_;
    delta_ = unscaledDelta * scale;
    // Moves a fifth of the way to the new frame time: from 0.02, a frame of 0.07 gives 0.03.
    smoothUnscaled_ += (unscaledDelta - smoothUnscaled_) * 0.2f;
    smoothDelta_ = smoothUnscaled_ * scale;
    time_ += delta_;
    realTime_ += unscaledDelta;
}

void Time::Reset() {
    delta_ = unscaledDelta_ = smoothDelta_ = 0;
    smoothUnscaled_ = 1.0f / 60;
    time_ = realTime_ = 0;
    frame_ = 0;
    scale_ = 1;
    frozen_ = false;
}

}  // namespace engine
