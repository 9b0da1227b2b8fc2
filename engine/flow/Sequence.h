#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Enemy::Disable() {
//       Tweens::Kill(node());
//       co_await Wait(0.3f);
//       node().SetActive(false);
//   }
//   StartSequence(Disable());
//
// A sequence runs at once up to its first wait. Waits are checked once per frame by the frame loop.
// Deactivating the owner's node stops (and frees) its sequences; a stopped sequence never resumes and its
// locals are destroyed. Take arguments by value: a sequence outlives the caller's frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/flow/Recycle.h"

namespace engine {

class Component;

class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the sequence is waiting for; the scheduler asks Ready() once per frame.
    struct Waiter {
        virtual ~Waiter() = default;
        virtual bool Ready() = 0;
        // True when what it waits for can no longer come: the sequence is stopped instead of resumed.
        virtual bool Abandoned() { return false; }
    };

    struct promise_type {
        Waiter* waiting = nullptr;
        uint32_t slot = UINT32_MAX;
        uint32_t serial = 0;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames are recycled: sequences start and end all through play.
        static void* operator new(std::size_t bytes) { return recycle::Take(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept { recycle::Give(frame, bytes); }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

  private:
    Handle h_{};
};

// A reference to a started sequence; stays safe after the sequence ended.
struct SequenceHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t serial = 0;
    bool valid() const { return slot != UINT32_MAX; }
};

// Awaitables
// -----------------------------------------------------------------------------------------------------

namespace detail {
template <class W>
struct Awaiter : W {
    using W::W;
    bool await_ready() { return this->Ready(); }
    void await_suspend(Sequence::Handle h) { h.promise().waiting = this; }
    void await_resume() {}
};
struct ScaledWait : Sequence::Waiter {
    explicit ScaledWait(float s);
    bool Ready() override;
    double until;
};
struct RealWait : Sequence::Waiter {
    explicit RealWait(float s);
    bool Ready() override;
    double until;
};
struct FrameWait : Sequence::Waiter {
    FrameWait();
    bool Ready() override;
    int64_t frame;
};
template <class F>
struct UntilWait : Sequence::Waiter {
    explicit UntilWait(F f) : pred(std::move(f)) {}
    bool Ready() override { return static_cast<bool>(pred()); }
    F pred;
};
}  // namespace detail

// Waits `seconds` of scaled game time (a time scale of 0 holds it).
inline detail::Awaiter<detail::ScaledWait> Wait(float seconds) {
    return detail::Awaiter<detail::ScaledWait>(seconds);
}
// Waits `seconds` of real time.
inline detail::Awaiter<detail::RealWait> WaitReal(float seconds) {
    return detail::Awaiter<detail::RealWait>(seconds);
}
// Resumes on the next frame.
inline detail::Awaiter<detail::FrameWait> NextFrame() {
    return detail::Awaiter<detail::FrameWait>();
}
// Resumes once `pred()` holds (checked at once, then once per frame).
template <class F>
detail::Awaiter<detail::UntilWait<F>> WaitUntil(F pred) {
    return detail::Awaiter<detail::UntilWait<F>>(std::move(pred));
}

class Sequencer {
  public:
    static SequenceHandle Start(Component& owner, Sequence seq);
    static void Stop(SequenceHandle& h);
    static void StopAll(Component& owner);
    static bool IsRunning(const SequenceHandle& h);
    static int RunningCount(const Component& owner);
    static int TotalRunning();
    // The frame loop's pass: resumes every sequence whose wait is over.
    static void Update();
    // Resumes a waiting sequence now if its wait is over (what it waits for has just happened).
    static void Wake(const SequenceHandle& h);
    static void Reset();
};

}  // namespace engine
