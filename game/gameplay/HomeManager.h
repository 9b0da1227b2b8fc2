/*
 * Declares two behaviours that work as a pair: the home screen opens the settings panel and checks
 * whether it is active before letting Escape quit.
 */
#pragma once
// The home screen (coins, campaign, endless, shop, settings, rating and more games) and its settings panel.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelSetting;

class HomeManager : public engine::Behaviour<HomeManager> {
  public:
    // May be empty: the settings button then shows nothing, and Escape quits at once.
    engine::Handle<PanelSetting> panelSetting;
    engine::Handle<engine::Node> trnLogo;
    engine::Handle<engine::UiText> txtCoin;

    void OnClickStart(engine::UiButton& btn);
    void OnClickEndless(engine::UiButton& btn);
    void OnClickShop(engine::UiButton& btn);
    void OnClickSetting(engine::UiButton& btn);
    void OnClickRate();
    void OnClickMoreGame();

  protected:
    // Registers the coin listener that the event posted by OnActivate relies on.
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};

class PanelSetting : public engine::Behaviour<PanelSetting> {
  public:
    // Both check images are set again from GameManager on each activation.
    engine::Handle<engine::UiImage> checkSound;
    engine::Handle<engine::UiImage> checkMusic;

    void ClickSound(engine::UiButton& btn);
    void ClickMusic(engine::UiButton& btn);
    void ClickExit(engine::UiButton& btn);

  protected:
    void OnActivate() override;
};

}  // namespace game
