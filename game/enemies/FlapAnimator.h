#pragma once
// Two-frame flap or bob of an enemy's picture: the sprite view on the same node shows frameA and frameB in
// turn, each for `interval` seconds of game time. Instances start at different points of the cycle so that a
// formation does not flap in lockstep.
#include "engine/core/Node.h"
#include "engine/render/SpriteView.h"

namespace game {

class FlapAnimator : public engine::Behaviour<FlapAnimator> {
  public:
    engine::SpriteRef frameA;
    engine::SpriteRef frameB;
    float interval = 0.2f;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

  private:
    void Show(bool second);

    engine::SpriteView* view_ = nullptr;
    double phase_ = 0;
};

}  // namespace game
