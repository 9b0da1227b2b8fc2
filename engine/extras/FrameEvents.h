#pragma once
// A per-frame notification that components can subscribe to for the rest of the run, whether or not their
// node is active (the frame loop's late phase calls it).
#include <functional>

namespace engine {

class FrameEvents {
  public:
    static int Subscribe(std::function<void()> fn);
    static void Unsubscribe(int id);
    static void Dispatch();
    static void Reset();
};

}  // namespace engine
