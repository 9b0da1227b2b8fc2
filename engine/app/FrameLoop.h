#pragma once
// The frame loop shared by the game, the headless driver and the tests. The order of one frame is written
// down once, in FrameLoop::RunFrame.
#include <vector>

namespace engine {

// A subsystem that takes part in every frame (input, physics, UI routing, rendering, audio).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual int Order() const { return 0; }    // lower runs first within a phase
    virtual void BeginFrame() {}               // gather input for this frame
    virtual void PhysicsStep(float /*dt*/) {}  // one fixed step, after the components' step callbacks
    virtual void BeforeFramePass() {}          // route pointer input to UI and world objects
    virtual void Render() {}                   // draw the frame
    virtual void EndFrame() {}                 // forget this frame's one-shot input
};

class FrameLoop {
  public:
    static constexpr float kHeadlessStep = 1.0f / 60.0f;

    static void AddSystem(FrameSystem& s);
    static void RemoveSystem(FrameSystem& s);

    // One frame of `unscaledDelta` real seconds.
    static void RunFrame(float unscaledDelta = kHeadlessStep);
    // The headless driver: n frames of a fixed 1/60 s.
    static void RunFrames(int n, float unscaledDelta = kHeadlessStep);
    static float PhysicsAccumulator();

    // Puts every engine service back to its start state (tests, a new run).
    static void ResetServices();
};

}  // namespace engine
