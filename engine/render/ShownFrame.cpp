/*
 * Keeps a copy of the last remembered draw list and compares a new one with it, field by field and
 * in item order. Remember makes the copy that later Unchanged calls test against, until Forget
 * drops it.
 */
#include "engine/render/ShownFrame.h"

namespace engine::render {
namespace {

uint64_t SerialOf(const raster::Image* img) {
    return img ? img->serial : 0;
}

}  // namespace

bool ShownFrame::Unchanged(const DrawList& list) const {
    if (!valid_ || list.width != width_ || list.height != height_ || list.viewport != viewport_ ||
        list.background != background_ || list.items.size() != items_.size())
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& now = list.items[i];
        const Shown& then = items_[i];
        // The old pointer is compared but not followed, as its picture may be gone; the serial
        // stored beside it catches a picture remade at the same address.
        if (now.picture != then.item.picture || SerialOf(now.picture) != then.serial ||
            now.quad != then.item.quad || now.tint != then.item.tint || now.blend != then.item.blend ||
            now.sampling != then.item.sampling)
            return false;
    }
    return true;
}

void ShownFrame::Remember(const DrawList& list) {
    width_ = list.width;
    height_ = list.height;
    viewport_ = list.viewport;
    background_ = list.background;
    items_.clear();  // keeps its room: a steady scene allocates nothing here
    for (const DrawItem& it : list.items) items_.push_back({it, SerialOf(it.picture)});
    valid_ = true;
}

}  // namespace engine::render
