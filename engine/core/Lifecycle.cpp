#include "engine/core/Lifecycle.h"

#include <array>
#include <cstdlib>

namespace engine {
namespace {
// A fixed array, not a container: nodes freed while the program exits still tell the listeners, after
// every object with a destructor may be gone.
constexpr int kMaxListeners = 8;
std::array<LifecycleListener*, kMaxListeners> listeners{};
int listenerCount = 0;

template <class F>
void Tell(F f) {
    for (int i = 0; i < listenerCount; ++i) f(*listeners[static_cast<size_t>(i)]);
}
}  // namespace

void Lifecycle::Listen(LifecycleListener& l) {
    for (int i = 0; i < listenerCount; ++i)
        if (listeners[static_cast<size_t>(i)] == &l) return;
    // The engine's own layers are the only listeners; more than a handful is a programming error.
    if (listenerCount == kMaxListeners) std::abort();
    listeners[static_cast<size_t>(listenerCount++)] = &l;
}

void Lifecycle::ComponentDeactivating(Component& c) {
    Tell([&](LifecycleListener& l) { l.ComponentDeactivating(c); });
}
void Lifecycle::ComponentDestroying(Component& c) {
    Tell([&](LifecycleListener& l) { l.ComponentDestroying(c); });
}
void Lifecycle::ComponentFreed(Component& c) {
    Tell([&](LifecycleListener& l) { l.ComponentFreed(c); });
}
void Lifecycle::NodeFreed(Node& n) {
    Tell([&](LifecycleListener& l) { l.NodeFreed(n); });
}

}  // namespace engine
