#pragma once
// The continue offer over the game-over panel: revive the ship for 500 coins, or once per visit for a
// rewarded video. A click on the dimmed background closes it.
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelGameOver;

class PanelMoreLive : public engine::Behaviour<PanelMoreLive>, public engine::PointerClickReceiver {
  public:
    static constexpr int32_t kPrice = 500;

    engine::Node* goBg = nullptr;
    engine::UiButton* btnBuyCoin = nullptr;
    engine::UiButton* btnShowVideo = nullptr;
    PanelGameOver* panelGameOver = nullptr;

    void ShowPanel();
    void ClickBuyCoin(engine::UiButton& btn);
    void ClickShowVideo(engine::UiButton& btn);
    // The revival bought with coins, and the one a video pays for.
    void Continues();
    void MoreLive();

    void OnPointerClick(const engine::PointerEvent& e) override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void Revive();
    int frameSubscription_ = -1;
};

}  // namespace game
