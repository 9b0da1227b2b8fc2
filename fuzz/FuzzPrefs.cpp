// The preference file as the game opens it at start-up: whatever is on disk, the store comes up with values
// it can use and never crashes. The input is written to a scratch file because the store reads a path.
#include <cstddef>
#include <cstdint>

#include "engine/prefs/PrefStore.h"
#include "fuzz/QuietLog.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PrefStore store(fuzz::WriteScratch("prefs", "prefs.json", data, size));
    for (auto& [key, value] : store.values()) (void)store.GetInt(key, value);
    return 0;
}
