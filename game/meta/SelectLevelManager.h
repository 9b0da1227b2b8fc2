#pragma once
// The level select screen: a scrollable map with one button per level; completing a level unlocks the next.
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PanelShop;
class Lines;

class SelectLevelManager : public engine::Behaviour<SelectLevelManager> {
public:
    engine::UiText* txtCoin = nullptr;
    PanelShop* panelShop = nullptr;
    std::vector<engine::UiButton*> btnLevels;  // button i is level i + 1
    engine::Node* trnContent = nullptr;
    engine::Node* goEff = nullptr;
    Lines* lines = nullptr;

    void SetNextLevel();
    void OnClickButton(engine::UiButton& btn);
    void ClickBack(engine::UiButton& btn);
    int LevelCount() const { return static_cast<int>(btnLevels.size()); }

protected:
    void OnCreate() override;
    void OnActivate() override;
};

}  // namespace game
