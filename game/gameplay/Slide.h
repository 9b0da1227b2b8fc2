#pragma once
// A self-running picture carousel with page dots. The strip holds count + 1 pages laid out `dis` apart, the
// last repeating the first: the strip rests a second on each page, slides a second to the next, and after the
// repeated first page jumps back to the start unseen.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace game {

class Slide : public engine::Behaviour<Slide> {
  public:
    std::vector<engine::SpriteRef> sprites;  // the pictures; only their number is used
    engine::Handle<engine::Node> trnList;    // the strip of pages that moves
    engine::Handle<engine::Node> trnDot;     // parent of the page dots, one image per child
    engine::Vec3 pos{};                      // world position of the strip at start
    float dis = 0;                           // width of one page in world units
    int32_t count = 0;
    int32_t index = 0;                            // the page shown, 0 to count - 1
    std::array<engine::SpriteRef, 2> spriteDots;  // [0] a page not shown, [1] the page shown

    static constexpr float kRestSeconds = 1.0f;
    static constexpr float kSlideSeconds = 1.0f;

  protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

  private:
    void Move();
    void MoveDone();
    void RefreshDots();
};

}  // namespace game
