#pragma once
// A subsystem that takes part in every frame (input, physics, UI routing, rendering, audio), and the list of
// them that the frame loop runs. The modules that are systems stand on this, not on the loop that drives
// them.
#include <vector>

namespace engine {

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

class FrameSystems {
  public:
    static void Add(FrameSystem& s);
    // Safe during a frame: the system is skipped from then on (it may be gone before the frame ends).
    static void Remove(FrameSystem& s);
    // The systems of the frame that is starting, by order; a removed one reads as nullptr until the next
    // frame. A system added during a frame joins on the next one.
    static const std::vector<FrameSystem*>& ForFrame();
};

}  // namespace engine
