#include "bench/AllocCount.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {
bool g_countAllocations = false;
size_t g_allocations = 0;

void* Allocate(std::size_t n) {
    if (g_countAllocations) ++g_allocations;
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
    benchmark::DoNotOptimize(probe.get());
    probe.reset();
    return StopCountingAllocations() == 1;
}

}  // namespace bench
