#pragma once
// The bonus shop shown over the level map before a level: pick a bonus, choose a quantity in the popup, buy
// it (the quantity is stored under the bonus's name and granted when the level starts), then start the level.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class ItemShop;

class PanelShop : public engine::Behaviour<PanelShop>, public engine::PointerClickReceiver {
  public:
    engine::Handle<engine::UiText> txtCoin;
    engine::Handle<engine::Node> goBg;  // dims everything but the selected item; a sibling of the items
    engine::Handle<ItemShop> itemSelect;
    engine::Handle<engine::Node> trnSelect;  // the quantity popup (carries PopupBuy)

    void SetSelect(ItemShop& item);
    void UnSelect();
    void ChangeValue(int32_t value);
    void ClickStart(engine::UiButton& btn);
    // The shop's own close button: leaves for the map as a tap beside the frame does.
    void ClickExit(engine::UiButton& btn);

    // A click on the dimmed background: another item, inside the frame (clears the selection) or outside it
    // (closes the shop).
    void OnPointerClick(const engine::PointerEvent& e) override;
    // The frame's half extents in world units for that test.
    static constexpr float kFrameHalfWidth = 3.0f;
    static constexpr float kFrameHalfHeight = 3.1f;

  protected:
    void OnCreate() override;
    void OnActivate() override;
};

}  // namespace game
