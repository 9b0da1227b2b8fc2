#pragma once
// How a level button on the map looks: the "current" picture while it carries the glow marker, the open one
// otherwise (a locked button shows the button's disabled picture), and no number over a padlock.
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"

namespace game {

class LevelButtonLook : public engine::Behaviour<LevelButtonLook> {
  public:
    engine::Handle<engine::Node> marker;  // the map's glow marker
    engine::SpriteRef open, current;

  protected:
    void OnLateFrame() override;
};

}  // namespace game
