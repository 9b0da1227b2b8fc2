#include "engine/core/FrameSystem.h"

#include <algorithm>

namespace engine {
namespace {
struct SystemList {
    std::vector<FrameSystem*> systems;
    // The systems of the frame that is running. Refreshed only when the list changed, so a steady frame
    // allocates nothing.
    std::vector<FrameSystem*> running;
    bool changed = true;
};
SystemList& L() {
    static SystemList s;
    return s;
}
}  // namespace

void FrameSystems::Add(FrameSystem& s) {
    auto& v = L().systems;
    if (std::find(v.begin(), v.end(), &s) != v.end()) return;
    v.push_back(&s);
    std::stable_sort(v.begin(), v.end(),
                     [](FrameSystem* a, FrameSystem* b) { return a->Order() < b->Order(); });
    L().changed = true;
}

void FrameSystems::Remove(FrameSystem& s) {
    auto& l = L();
    std::erase(l.systems, &s);
    std::replace(l.running.begin(), l.running.end(), &s, static_cast<FrameSystem*>(nullptr));
    l.changed = true;
}

const std::vector<FrameSystem*>& FrameSystems::ForFrame() {
    auto& l = L();
    if (l.changed) {
        l.running = l.systems;
        l.changed = false;
    }
    return l.running;
}

}  // namespace engine
