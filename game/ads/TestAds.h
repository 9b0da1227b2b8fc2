#pragma once
// A small diagnostic panel that exercises both ad kinds (reached from the settings panel in development
// runs).
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class TestAds : public engine::Behaviour<TestAds> {
  public:
    engine::Handle<engine::UiButton> showRewardBtn;
    engine::Handle<engine::UiButton> showFullBtn;
    engine::Handle<engine::UiText> desTxt;

    void ShowReward();
    void ShowFull();

  protected:
    void OnFirstFrame() override;

  private:
    void Say(const char* text);
};

}  // namespace game
