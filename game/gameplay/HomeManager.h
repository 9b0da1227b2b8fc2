#pragma once
// The home screen (coins, campaign, endless, shop, settings, rating and more games) and its settings panel.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelSetting;

class HomeManager : public engine::Behaviour<HomeManager> {
  public:
    PanelSetting* panelSetting = nullptr;
    engine::Node* trnLogo = nullptr;
    engine::UiText* txtCoin = nullptr;

    void OnClickStart(engine::UiButton& btn);
    void OnClickEndless(engine::UiButton& btn);
    void OnClickShop(engine::UiButton& btn);
    void OnClickSetting(engine::UiButton& btn);
    void OnClickRate();
    void OnClickMoreGame();

    void OnCloned(const engine::CloneMap& m) override;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
};

class PanelSetting : public engine::Behaviour<PanelSetting> {
  public:
    engine::UiImage* checkSound = nullptr;
    engine::UiImage* checkMusic = nullptr;

    void ClickSound(engine::UiButton& btn);
    void ClickMusic(engine::UiButton& btn);
    void ClickExit(engine::UiButton& btn);

    void OnCloned(const engine::CloneMap& m) override;

  protected:
    void OnActivate() override;
};

}  // namespace game
