#pragma once
// For the readers that take a path rather than text: each input is written to a scratch folder of this
// process, memory-backed where there is one (the preference store syncs every write to disk).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::filesystem::path& ScratchDir(const char* name) {
    static const std::filesystem::path dir = [name] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto d = base / ("starflock-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Empties the scratch folder (so that copies a reader keeps aside do not pile up) and writes the input to
// FILE in it; returns its path.
inline std::filesystem::path WriteScratch(const char* name, const char* file, const uint8_t* data,
                                          size_t size) {
    const auto& dir = ScratchDir(name);
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(entry.path(), ec);
    const auto path = dir / file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz
