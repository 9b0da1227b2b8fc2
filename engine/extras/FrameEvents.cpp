#include "engine/extras/FrameEvents.h"

#include <vector>

namespace engine {
namespace {
struct Sub {
    int id;
    std::function<void()> fn;
    bool dead = false;
};
struct State {
    std::vector<Sub> subs;
    int next = 1;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int FrameEvents::Subscribe(std::function<void()> fn) {
    S().subs.push_back({S().next, std::move(fn)});
    return S().next++;
}
void FrameEvents::Unsubscribe(int id) {
    for (auto& s : S().subs)
        if (s.id == id) s.dead = true;
}
void FrameEvents::Dispatch() {
    auto& subs = S().subs;
    for (size_t i = 0; i < subs.size(); ++i)
        if (!subs[i].dead) subs[i].fn();
    std::erase_if(subs, [](const Sub& s) { return s.dead; });
}
void FrameEvents::Reset() { S().subs.clear(); }

}  // namespace engine
