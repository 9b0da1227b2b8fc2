#include "engine/flow/Recycle.h"

#include <array>
#include <new>

namespace engine::recycle {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// Size classes of 32 bytes up to 2 KiB; larger blocks are rare enough to go to the heap every time.
constexpr std::size_t kStep = 32;
constexpr std::size_t kClasses = 64;

struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kClasses>& Lists() {
    static std::array<FreeBlock*, kClasses> lists{};
    return lists;
}

std::size_t ClassOf(std::size_t bytes) {
    return (bytes + kStep - 1) / kStep;  // 1 .. kClasses for the recycled sizes
}

}  // namespace

void* Take(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (!kRecycle || c == 0 || c > kClasses) return ::operator new(bytes);
    FreeBlock*& head = Lists()[c - 1];
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    return ::operator new(c* kStep);
}

void Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(bytes);
    if (!kRecycle || c == 0 || c > kClasses) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = Lists()[c - 1];
    head = ::new (block) FreeBlock{head};
}

}  // namespace engine::recycle
