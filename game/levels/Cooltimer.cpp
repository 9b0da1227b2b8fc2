/*
 * Counts down once per frame and fires a callback a single time, with at most one timer added per
 * node by Set.
 */
#include "game/levels/Cooltimer.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace game {

Cooltimer& Cooltimer::Set(engine::Component& component, float seconds, std::function<void()> finished) {
    engine::Node& n = component.node();
    Cooltimer* t = n.GetComponent<Cooltimer>();
    if (!t) t = &n.AddComponent<Cooltimer>();
    // A second Set on the same node overwrites a pending countdown, and the earlier callback never
    // runs.
    t->cooltime = seconds;
    t->onFinished = std::move(finished);
    t->finished_ = false;
    return *t;
}

void Cooltimer::OnFrame() {
    if (finished_) return;
    cooltime = std::max(0.0f, cooltime - engine::Time::SmoothDeltaTime());
    if (cooltime > 0) return;
    finished_ = true;  // removal waits for the end of the frame; never run twice
    auto fn = std::move(onFinished);
    onFinished = nullptr;
    Destroy();
    if (fn) fn();
}

}  // namespace game
