#pragma once
// The level-complete panel: the score, the high score and the coins earned (score x 1.5), doubled by a
// rewarded video; next level, restart or home.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelComplete : public engine::Behaviour<PanelComplete> {
  public:
    engine::UiText* txtScore = nullptr;
    engine::UiText* txtHighScore = nullptr;
    engine::UiText* txtCoin = nullptr;
    engine::UiButton* btnX2 = nullptr;
    int32_t coin = 0;  // coins earned for this level

    // Bound straight to the button: the video is asked for on the press itself.
    void ButtonX2Click();
    void ClickHome(engine::UiButton& btn);
    void ClickNext(engine::UiButton& btn);
    void ClickRestart(engine::UiButton& btn);

  protected:
    void OnActivate() override;
};

}  // namespace game
