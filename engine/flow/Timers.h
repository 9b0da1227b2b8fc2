#pragma once
// Timers by name: an operation called once after a delay or repeatedly at an interval, on scaled time. They
// belong to a component, keep running while its node is inactive, and are cancelled by name (or all at once
// when the component goes away). Starting a timer cancels nothing by itself.
#include <functional>
#include <string_view>

namespace engine {

class Component;

class Timers {
  public:
    // interval < 0: once.
    static void Start(Component& owner, std::string_view name, float delay, float interval,
                      std::function<void()> fn);
    static void Cancel(Component& owner, std::string_view name);
    static void CancelAll(Component& owner);
    static bool IsPending(const Component& owner, std::string_view name);
    static int PendingCount(const Component& owner, std::string_view name);
    static int TotalPending();
    static void Update();  // the frame loop's pass
    static void Reset();
};

}  // namespace engine
