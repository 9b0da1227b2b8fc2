/*
 * Keeps the timers of all components in one list and calls those that are due once per Update.
 * Cancelling only marks a timer dead, and timers started during a pass wait in a second list, so
 * callbacks may start and cancel timers while the main list is being walked. Update drops the dead
 * ones and merges the new ones at its end. Each component's timerCount_ follows its live timers
 * and lets the lookups return early when it has none.
 */
#include "engine/flow/Timers.h"

#include <string>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/core/Time.h"

namespace engine {

[[maybe_unused]] static const bool joinedTimersResets = Resets::Join(&Timers::Reset);
namespace {
struct Timer {
    Component* owner = nullptr;
    std::string name;
    double due = 0;
    float interval = -1;
    std::function<void()> fn;
    bool dead = false;
};
struct TimerState {
    std::vector<Timer> timers;
    std::vector<Timer> added;  // started while the pass runs
    bool updating = false;
    // Dead timers not yet swept out; at zero, Update skips the sweep.
    int dead = 0;
};
TimerState& Timed() {
    static TimerState s;
    return s;
}
template <class F>
void ForEach(F f) {
    // Both lists are visited, so a callback can find or cancel a timer started earlier in the same
    // pass.
    auto& s = Timed();
    for (auto& t : s.timers) f(t);
    for (auto& t : s.added) f(t);
}

// Timers outlive deactivation but not their component.
struct CancelOnDestroy final : LifecycleListener {
    void ComponentDestroying(Component& c) override { Timers::CancelAll(c); }
    void ComponentFreed(Component& c) override { Timers::CancelAll(c); }
};
CancelOnDestroy cancelOnDestroy;
}  // namespace

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
    Timers::Start(*this, name, delay, -1.0f, std::move(fn));
}
void Component::InvokeEvery(std::string_view name, float delay, float interval, std::function<void()> fn) {
    Timers::Start(*this, name, delay, interval, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) {
    Timers::Cancel(*this, name);
}
void Component::CancelInvoke() {
    Timers::CancelAll(*this);
}
bool Component::IsInvoking(std::string_view name) const {
    return Timers::IsPending(*this, name);
}

void Timers::Start(Component& owner, std::string_view name, float delay, float interval,
                   std::function<void()> fn) {
    // Until the first timer starts there is nothing to cancel.
    Lifecycle::Listen(cancelOnDestroy);
    auto& s = Timed();
    // A negative delay counts as 0: the timer is due at the next pass, never inside this call.
    Timer t{&owner,   std::string(name), Time::TimeSinceStart() + (delay > 0 ? delay : 0),
            interval, std::move(fn),     false};
    ++owner.timerCount_;
    if (s.updating)
        s.added.push_back(std::move(t));
    else
        s.timers.push_back(std::move(t));
}

void Timers::Cancel(Component& owner, std::string_view name) {
    if (owner.timerCount_ <= 0) return;
    ForEach([&](Timer& t) {
        if (!t.dead && t.owner == &owner && t.name == name) {
            t.dead = true;
            ++Timed().dead;
            --owner.timerCount_;
        }
    });
}

void Timers::CancelAll(Component& owner) {
    if (owner.timerCount_ <= 0) return;
    ForEach([&](Timer& t) {
        if (!t.dead && t.owner == &owner) {
            t.dead = true;
            ++Timed().dead;
        }
    });
    owner.timerCount_ = 0;
}

bool Timers::IsPending(const Component& owner, std::string_view name) {
    return PendingCount(owner, name) > 0;
}

int Timers::PendingCount(const Component& owner, std::string_view name) {
    if (owner.timerCount_ <= 0) return 0;
    int n = 0;
    ForEach([&](Timer& t) { n += (!t.dead && t.owner == &owner && t.name == name); });
    return n;
}

int Timers::TotalPending() {
    int n = 0;
    ForEach([&](Timer& t) { n += !t.dead; });
    return n;
}

void Timers::Update() {
    auto& s = Timed();
    s.updating = true;
    const double now = Time::TimeSinceStart();
    for (size_t i = 0; i < s.timers.size(); ++i) {
        // A repeating timer catches up when a frame spans several intervals, within reason.
        for (int k = 0; k < 8; ++k) {
            // With an interval of 0.1, a due time of 1.0 and now at 1.35, it fires for 1.0, 1.1,
            // 1.2 and 1.3, then rests at 1.4. After eight calls the remaining lag stays in `due`
            // for the next pass.
            Timer& t = s.timers[i];
            if (t.dead || t.due > now + 1e-9) break;
            if (t.interval < 0) {
                // A one-shot timer is retired before its call, so the callback sees it as no
                // longer pending, may start another of the same name, and cannot lower the owner's
                // count twice by cancelling.
                t.dead = true;
                ++s.dead;
                --t.owner->timerCount_;
                auto fn = std::move(t.fn);
                fn();
                break;
            }
            // The due time moves on before the call, and by at least 0.0001 s, so an interval of 0
            // still advances.
            t.due += t.interval > 1e-4f ? t.interval : 1e-4f;
            t.fn();  // a call may cancel this very timer; the slot stays valid until the pass ends
        }
    }
    s.updating = false;
    if (s.dead > 0) {
        std::erase_if(s.timers, [](const Timer& t) { return t.dead; });
        s.dead = 0;
    }
    if (!s.added.empty()) {
        // Merged only now, so even a timer with no delay waits for the next pass; those cancelled
        // meanwhile are dropped here.
        for (auto& t : s.added)
            if (!t.dead) s.timers.push_back(std::move(t));
        s.added.clear();
    }
}

void Timers::Reset() {
    auto& s = Timed();
    s.timers.clear();
    s.added.clear();
    s.dead = 0;
    s.updating = false;
}

}  // namespace engine
