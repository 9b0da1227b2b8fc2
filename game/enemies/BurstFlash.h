#pragma once
// The flash of a death burst: the sprite on the same node grows from `startScale` to `endScale` while it
// fades out over `duration` seconds of game time, starting again each time the node is shown.
#include "engine/core/Node.h"
#include "engine/render/SpriteView.h"

namespace game {

class BurstFlash : public engine::Behaviour<BurstFlash> {
  public:
    float duration = 0.35f;
    float startScale = 0.4f;
    float endScale = 1.3f;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

  private:
    void Apply(float t);

    engine::SpriteView* view_ = nullptr;
    double start_ = 0;
};

}  // namespace game
