/*
 * Hands out and recycles the slots behind handles. HandleStore owns the entries, while HandleTable
 * mirrors their address and count for its inline look-up.
 */
#include "engine/core/Handle.h"

#include <vector>

namespace engine {

struct HandleStore {
    std::vector<HandleTable::Entry> entries;
    std::vector<uint32_t> free;
    int live = 0;

    // Never destroyed: nodes held by other statics may go after it at exit.
    static HandleStore& Get() {
        static HandleStore& s = *new HandleStore;
        return s;
    }
};

HandleId HandleTable::Take(void* obj) {
    auto& s = HandleStore::Get();
    uint32_t slot;
    if (!s.free.empty()) {
        slot = s.free.back();
        s.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.entries.size());
        s.entries.emplace_back();
        // Growing the vector may move its storage, so the mirror must be refreshed or look-ups
        // would read freed memory.
        entries_ = s.entries.data();
        count_ = static_cast<uint32_t>(s.entries.size());
    }
    s.entries[slot].obj = obj;
    ++s.live;
    return {slot, s.entries[slot].gen};
}

void HandleTable::Bind(HandleId id, void* obj) {
    if (id.slot < count_ && entries_[id.slot].gen == id.gen) entries_[id.slot].obj = obj;
}

void HandleTable::Release(HandleId id) {
    auto& s = HandleStore::Get();
    // A stale or repeated release stops here, so no slot enters the free list twice.
    if (id.slot >= count_ || entries_[id.slot].gen != id.gen) return;
    Entry& e = entries_[id.slot];
    e.obj = nullptr;
    // Releasing {3, 1} moves slot 3 to generation 2, and old handles stop matching.
    if (++e.gen == 0) e.gen = 1;  // 0 never names a live object
    s.free.push_back(id.slot);
    --s.live;
}

int HandleTable::LiveCount() {
    return HandleStore::Get().live;
}

}  // namespace engine
