#pragma once
// Counts global allocations (the benchmark binary replaces operator new), so that a benchmark can show that
// its measured loop does not touch the heap. Counting is on only between Start and Stop; the rest of the
// program allocates as it likes.
#include <cstddef>

namespace bench {

void StartCountingAllocations();
// The allocations since Start.
size_t StopCountingAllocations();
// True when the counter sees a deliberate allocation (a benchmark should skip with an error otherwise).
bool AllocationCounterWorks();

}  // namespace bench
