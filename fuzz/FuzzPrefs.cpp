// The preference file as the game opens it at start-up: whatever is on disk, the store comes up with values
// it can use and never crashes. The input is written to a scratch file because the store reads a path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/PrefStore.h"

namespace {
std::filesystem::path ScratchDir() {
    static const std::filesystem::path dir = [] {
        // Memory-backed where there is one: the store syncs every write to disk.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto d = base / ("starflock-fuzz-prefs-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = ScratchDir();
    // Each run starts from an empty folder so that the copies kept aside do not pile up.
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(entry.path(), ec);
    const auto file = dir / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PrefStore store(file);
    for (auto& [key, value] : store.values()) (void)store.GetInt(key, value);
    return 0;
}
