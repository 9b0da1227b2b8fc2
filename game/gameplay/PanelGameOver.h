#pragma once
// The game-over panel: the score and the high score (never raised here), the coins of an endless run, and
// continue, restart or home.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelMoreLive;

class PanelGameOver : public engine::Behaviour<PanelGameOver> {
  public:
    engine::UiText* txtScore = nullptr;
    engine::UiText* txtHighScore = nullptr;
    engine::UiText* txtCoin = nullptr;
    PanelMoreLive* moreLive = nullptr;
    engine::UiButton* btnMoreLive = nullptr;  // the continue button

    void ClickHome(engine::UiButton& btn);
    void ClickContinues(engine::UiButton& btn);
    void ClickRestart(engine::UiButton& btn);

  protected:
    void OnActivate() override;
};

}  // namespace game
