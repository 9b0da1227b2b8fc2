#pragma once
// The laser (weapon kind BulletLaser): a beam straight up from the ship that stops at the first collider of
// its layer mask, hurts an enemy it stops at on every frame, stretches its drawn part to the hit and shows
// the impact there. Its width grows with the weapon level.
//
// Layout: the component on the laser's node (the beam's root, at the gun); `trnBullet` below it carries the
// width, `trnRender` below that the drawn quad, 12 units long from its bottom edge, whose material scrolls.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/flow/Tween.h"
#include "engine/render/SpriteView.h"

namespace game {

class BulletLaser : public engine::Behaviour<BulletLaser> {
  public:
    static constexpr float kLength = 12;  // units the beam reaches up

    engine::Handle<engine::Node> goEff;  // the impact effect
    uint32_t layerMask = 0;              // layers that stop the beam
    float damage = 5;                    // the last frame's hit
    engine::Handle<engine::QuadView> render;
    engine::Handle<engine::Node> trnRender;
    engine::Handle<engine::Node> trnBullet;

    // Sets the beam's width for the level (2 in maximum fire, else L / 10 + 0.5) and returns its strength:
    // (6 in maximum fire, else L / 10 + 0.7) times the power multiplier.
    float GetDamage();

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    engine::Tween scroll_;
};

}  // namespace game
