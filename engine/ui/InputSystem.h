#pragma once
// The pointer's way into the scene: touches and keys are read in engine/input, this frame system hands the
// pointer on to the widgets (engine/ui) and to the world colliders under it (engine/physics).
#include "engine/core/FrameSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class Node;

// The frame system that turns this frame's pointer into UI routing (buttons, scroll views, click receivers)
// and into presses and releases on world colliders. Only one finger drives the pointer: the first one down,
// until it is lifted. Its press reaches the UI and, at the same time, the components of the world collider
// under it and of that collider's body node (OnPointerPress); the release reaches the same components
// (OnPointerRelease) wherever the finger is lifted. Without a main camera nothing is routed, but the touch
// state still works.
class InputSystem : public FrameSystem {
  public:
    int Order() const override { return -10; }
    void BeginFrame() override;
    void BeforeFramePass() override;
    void EndFrame() override;

  private:
    int pointerId_ = -1;        // the finger that drives the pointer, -1 when none
    Handle<Node> pressedNode_;  // the collider's node the press landed on
    Handle<Node> pressedBody_;  // its body's node, when that is another node
};

}  // namespace engine
