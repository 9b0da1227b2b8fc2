/*
 * Detects edits by comparing a remembered snapshot of each watched file, its resolved path, write
 * time and size, with a fresh one. Watch takes the first snapshot, so only later changes count;
 * Poll replaces a snapshot that differs, which reports one edit once. Tick only limits how often
 * Poll runs.
 */
#include "engine/assets/AssetWatcher.h"

#include "engine/assets/AssetStore.h"

namespace engine {

AssetWatcher::Stamp AssetWatcher::Look(std::string_view logical, std::string_view ext) {
    Stamp s;
    s.file = Assets::Resolve(logical, ext);
    // An unresolved file gives the default stamp, so a missing file can be watched and is reported
    // when it appears.
    if (!s.file) return s;
    std::error_code ec;
    s.time = std::filesystem::last_write_time(*s.file, ec);
    // A failed query returns a special value; the default replaces it.
    if (ec) s.time = {};
    s.size = std::filesystem::file_size(*s.file, ec);
    if (ec) s.size = 0;
    return s;
}

void AssetWatcher::Watch(std::string_view logical, std::string_view ext) {
    if (Watching(logical)) return;
    files_.emplace(std::string(logical), Entry{std::string(ext), Look(logical, ext)});
}

std::vector<std::string> AssetWatcher::Poll() {
    std::vector<std::string> changed;
    for (auto& [logical, entry] : files_) {
        Stamp now = Look(logical, entry.ext);
        if (now == entry.stamp) continue;
        entry.stamp = std::move(now);
        changed.push_back(logical);
    }
    return changed;
}

std::vector<std::string> AssetWatcher::Tick(float dt) {
    sinceLook_ += dt;
    if (sinceLook_ < kInterval) return {};
    // The surplus is dropped: a one-second frame causes one look, not four.
    sinceLook_ = 0;
    return Poll();
}

}  // namespace engine
