#pragma once
// Included once by each fuzz target: the readers report refused input through the log, which would drown the
// fuzzer's own output.
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}
