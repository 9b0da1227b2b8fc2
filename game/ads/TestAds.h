#pragma once
// A small diagnostic panel that exercises both ad kinds (reached from the settings panel in development
// runs).
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class TestAds : public engine::Behaviour<TestAds> {
  public:
    engine::UiButton* showRewardBtn = nullptr;
    engine::UiButton* showFullBtn = nullptr;
    engine::UiText* desTxt = nullptr;

    void ShowReward();
    void ShowFull();
    void OnCloned(const engine::CloneMap& m) override;

  protected:
    void OnFirstFrame() override;

  private:
    void Say(const char* text);
};

}  // namespace game
