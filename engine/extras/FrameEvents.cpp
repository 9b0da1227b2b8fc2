#include "engine/extras/FrameEvents.h"

#include <vector>

#include "engine/core/Resets.h"
#include "engine/core/WalkList.h"

namespace engine {

[[maybe_unused]] static const bool joinedFrameEventsResets = Resets::Join(&FrameEvents::Reset);
namespace {
struct Sub {
    int id;
    std::function<void()> fn;
};
struct State {
    // Subscribed while the subscribers are being called: their first call is on the next frame.
    WalkList<Sub> subs;
    int next = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int FrameEvents::Subscribe(std::function<void()> fn) {
    auto& s = S();
    s.subs.Add({s.next, std::move(fn)});
    return s.next++;
}
void FrameEvents::Unsubscribe(int id) {
    S().subs.Remove([id](const Sub& sub) { return sub.id == id; });
}
void FrameEvents::Dispatch() {
    S().subs.ForEach([](Sub& sub) { sub.fn(); });
}
void FrameEvents::Reset() {
    S().subs.Clear();
}

}  // namespace engine
