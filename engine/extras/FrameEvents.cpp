#include "engine/extras/FrameEvents.h"

#include <vector>

#include "engine/core/Resets.h"

namespace engine {

[[maybe_unused]] static const bool joinedResets = Resets::Join(&FrameEvents::Reset);
namespace {
struct Sub {
    int id;
    std::function<void()> fn;
    bool dead = false;
};
struct State {
    std::vector<Sub> subs;
    // Subscribed while the subscribers are being called: growing `subs` then would move the function that is
    // running, so they wait here and join after the pass (their first call is on the next frame).
    std::vector<Sub> added;
    bool dispatching = false;
    int next = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int FrameEvents::Subscribe(std::function<void()> fn) {
    auto& s = S();
    (s.dispatching ? s.added : s.subs).push_back({s.next, std::move(fn)});
    return s.next++;
}
void FrameEvents::Unsubscribe(int id) {
    auto& s = S();
    for (auto& sub : s.subs)
        if (sub.id == id) sub.dead = true;
    for (auto& sub : s.added)
        if (sub.id == id) sub.dead = true;
}
void FrameEvents::Dispatch() {
    auto& s = S();
    s.dispatching = true;
    for (size_t i = 0; i < s.subs.size(); ++i)
        if (!s.subs[i].dead) s.subs[i].fn();
    s.dispatching = false;
    std::erase_if(s.subs, [](const Sub& x) { return x.dead; });
    for (auto& sub : s.added)
        if (!sub.dead) s.subs.push_back(std::move(sub));
    s.added.clear();
}
void FrameEvents::Reset() {
    auto& s = S();
    s.subs.clear();
    s.added.clear();
    s.dispatching = false;
}

}  // namespace engine
