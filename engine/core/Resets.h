#pragma once
// One list of what must be back at its start value for a fresh run or test: every static service and every
// static slot joins it where it is defined, and Resets::All() puts them all back. Nothing keeps a second
// list by hand.
//
//   static inline InstanceSlot<GamePlayManager> Instance;             // joins by being defined
//   static inline Static<StateGame> state{StateGame::LOADING};        // a static value with a start value
//   const bool joined = Resets::Join([] { Timers::Reset(); });        // a service, in its .cpp
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Resets {
  public:
    // Returns true, so that joining can initialise a static.
    static bool Join(std::function<void()> reset);
    // Every joined reset, in the order they joined.
    static void All();
    static int Count();
};

// The static slot of a component that is one of a kind (a manager): set when it is created, cleared when it
// goes, empty again after Resets::All().
template <class T>
class InstanceSlot {
  public:
    InstanceSlot() {
        Resets::Join([this] { p_ = nullptr; });
    }
    InstanceSlot(const InstanceSlot&) = delete;
    InstanceSlot& operator=(const InstanceSlot&) = delete;

    void Set(T* obj) { p_ = obj; }
    // Empties the slot if `obj` is the one it holds.
    void Clear(const T* obj) {
        if (p_ == obj) p_ = nullptr;
    }
    T* get() const { return p_; }
    operator T*() const { return p_; }
    T* operator->() const { return p_; }

  private:
    T* p_ = nullptr;
};

// A static value that goes back to its start value on Resets::All().
template <class T>
class Static {
  public:
    Static(T start) : value_(start), start_(std::move(start)) {
        Resets::Join([this] { value_ = start_; });
    }
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;
    Static& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }
    T operator->() const requires std::is_pointer_v<T> { return value_; }

  private:
    T value_;
    T start_;
};

}  // namespace engine
