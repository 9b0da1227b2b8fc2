#pragma once
// The frame loop shared by the game, the headless driver and the tests. The order of one frame is written
// down once, in FrameLoop::RunFrame.
#include "engine/core/FrameSystem.h"

namespace engine {

class FrameLoop {
  public:
    static constexpr float kHeadlessStep = 1.0f / 60.0f;

    // One frame of `unscaledDelta` real seconds.
    static void RunFrame(float unscaledDelta = kHeadlessStep);
    // The headless driver: n frames of a fixed 1/60 s.
    static void RunFrames(int n, float unscaledDelta = kHeadlessStep);
    static float PhysicsAccumulator();
};

}  // namespace engine
