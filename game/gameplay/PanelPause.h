#pragma once
// The pause panel: resume, play the level again, or go home. It shows the sound and music switches.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelPause : public engine::Behaviour<PanelPause> {
  public:
    engine::UiImage* checkSound = nullptr;
    engine::UiImage* checkMusic = nullptr;

    void ClickResume(engine::UiButton& btn);
    void Resume();  // what the resume button does, at once
    void ClickAgain(engine::UiButton& btn);
    void ClickMenu(engine::UiButton& btn);

  protected:
    void OnActivate() override;
};

}  // namespace game
