#pragma once
// What the window shows, remembered so that a frame whose draw list would put up exactly the same picture is
// neither rasterised nor presented again: a menu that stands still costs nothing, and anything that moves,
// fades, scrolls or changes size changes the list and is drawn.
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::render {

class ShownFrame {
  public:
    // True when `list` draws what the last remembered list drew, picture for picture (a picture made again
    // counts as another one), and nothing since asked for the window to be shown afresh.
    bool Unchanged(const DrawList& list) const;
    void Remember(const DrawList& list);
    // The window lost what it showed (exposed, resized, a new surface): the next frame is drawn.
    void Forget() { valid_ = false; }

  private:
    struct Shown {
        DrawItem item;
        uint64_t serial;  // the picture's, read when it was drawn: the item's pointer may be gone since
    };
    bool valid_ = false;
    int width_ = 0, height_ = 0;
    Viewport viewport_;
    Color background_;
    std::vector<Shown> items_;
};

}  // namespace engine::render
