/*
 * Replaces the global operator new and delete with malloc and free, so that allocations through
 * them pass one check, which adds to a count while counting is on. Start zeroes the count and Stop
 * ends counting and returns it, so the two calls bracket the measured code. The switch and the
 * count are shared by the whole process, so brackets cannot be nested.
 */
#include "bench/AllocCount.h"

#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {
bool g_countAllocations = false;
size_t g_allocations = 0;
// STARFLOCK_ALLOC_TRACE=1 prints the call stack of every counted allocation to stderr, to find the one that
// slipped into a frame (addr2line turns the offsets into lines).
const bool g_trace = std::getenv("STARFLOCK_ALLOC_TRACE") != nullptr;
// Set while a trace prints: an allocation made meanwhile is still counted but starts no second
// trace, which would recurse.
bool g_tracing = false;

void Trace() {
    g_tracing = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    static constexpr char kMark[] = "-- counted allocation\n";
    [[maybe_unused]] const auto written = write(2, kMark, sizeof kMark - 1);
    backtrace_symbols_fd(frames, n, 2);
    g_tracing = false;
}

void* Allocate(std::size_t n) {
    if (g_countAllocations) {
        ++g_allocations;
        if (g_trace && !g_tracing) Trace();
    }
    // malloc(0) may return null, which would pass for a failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bench {

void StartCountingAllocations() {
    g_allocations = 0;
    g_countAllocations = true;
}

size_t StopCountingAllocations() {
    g_countAllocations = false;
    return g_allocations;
}

bool AllocationCounterWorks() {
    StartCountingAllocations();
    auto probe = std::make_unique<int>(1);
    // Without this the compiler may drop the unused new and delete pair, and the count would be 0.
    benchmark::DoNotOptimize(probe.get());
    probe.reset();
    return StopCountingAllocations() == 1;
}

}  // namespace bench
