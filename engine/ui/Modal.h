#pragma once
// A modal overlay: while one is open the world beneath stands still (scaled time is frozen, and so are the
// tweens that run on real time), the game's input queries see nothing, and the pointer reaches only the
// overlay's own UI. One overlay at a time; opening another takes over.
#include "engine/core/Node.h"

namespace engine {

class Modal {
  public:
    static void Open(Node& root);
    // Closes the overlay if `root` is the open one.
    static void Close(const Node& root);
    // The open overlay's root, or nullptr.
    static Node* Root();
    static bool IsOpen() { return Root() != nullptr; }
    static void Reset();
};

}  // namespace engine
