#pragma once
// The barrier: an enemy that soaks up fire. It flies in and holds its slot like every enemy, but drops
// nothing and scores nothing; below half its health it shows its damaged look (and keeps it for the rest of
// its life), and at zero it breaks with its effect.
#include <array>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteView.h"
#include "game/enemies/Enemy.h"

namespace game {

class ThanhChan : public engine::Behaviour<ThanhChan, Enemy> {
  public:
    std::array<engine::SpriteRef, 2> sprites;         // [0] intact, [1] damaged
    engine::Handle<engine::SpriteView> spriteRender;  // the barrier's drawing

    void OnHit(float dame) override;

  protected:
    void OnActivate() override;
};

}  // namespace game
