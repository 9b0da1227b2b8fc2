#pragma once
// Memory for the small, short-lived objects of the flow module (coroutine frames of timed sequences, tween
// states): a block that is given back is kept and handed out again for the next request of its size class,
// so that a game whose sequences and tweens come and go at a steady rate stops touching the heap once it has
// seen its busiest moment. Blocks are never returned to the system. Main thread only, like the rest of the
// flow module.
//
// Under AddressSanitizer every request goes to the heap, so that a use after the end of a sequence or tween
// is still caught.
#include <cstddef>

namespace engine::recycle {

void* Take(std::size_t bytes);
void Give(void* block, std::size_t bytes) noexcept;

// An allocator over Take/Give, for std::allocate_shared and the standard containers.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::recycle
