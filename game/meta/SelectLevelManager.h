#pragma once
// The level select screen: a scrollable map with one button per level. Levels up to the highest unlocked one
// ("max") can be played; that one carries the glow marker and pulses. Tapping a level opens the bonus shop,
// whose start button begins it; completing a level unlocks the next (SetNextLevel).
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelShop;
class Lines;

class SelectLevelManager : public engine::Behaviour<SelectLevelManager> {
  public:
    engine::Handle<engine::UiText> txtCoin;
    engine::Handle<PanelShop> panelShop;
    std::vector<engine::Handle<engine::UiButton>>
        btnLevels;                            // button i is level i + 1; its label is that number
    engine::Handle<engine::Node> trnContent;  // the map's scroll content, parent of the level buttons
    engine::Handle<engine::Node> goEff;       // the glow marker on the highest unlocked level
    engine::Handle<Lines> lines;

    void SetNextLevel();
    void OnClickButton(engine::UiButton& btn);
    void ClickBack(engine::UiButton& btn);
    int LevelCount() const { return static_cast<int>(btnLevels.size()); }

    static constexpr float kPulseScale = 1.1f;
    static constexpr float kPulseSeconds = 0.8f;

  protected:
    void OnCreate() override;
    void OnActivate() override;

  private:
    // The marker under button `index` and its pulse.
    void MarkButton(int index);
    // The map opens on the level to play next, centred as far as the map's ends allow.
    void ScrollTo(int index);
};

}  // namespace game
