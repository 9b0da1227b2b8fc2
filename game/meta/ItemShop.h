#pragma once
// One bonus for sale in the bonus shop: its icon, glow, unit price and stock ("x" and the stored quantity).
// While selected its icon pulses and its glow spins.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/flow/Tween.h"
#include "engine/ui/Ui.h"
#include "game/core/Types.h"

namespace game {

class ItemShop : public engine::Behaviour<ItemShop> {
  public:
    engine::Handle<engine::UiText> txtCount;  // "x" and the stock
    engine::Handle<engine::UiText> txtCoin;   // the unit price
    engine::Handle<engine::UiImage> imgEff;   // the glow behind the icon
    engine::Handle<engine::UiImage> img;      // the bonus icon
    TypeBonus type = TypeBonus::Bullet1;
    int32_t price = 0;                        // from the price list, by this item's place among its siblings
    engine::NotCopied<engine::Tween> bullet;  // the icon pulse
    engine::NotCopied<engine::Tween> eff;     // the glow spin

    void SetPause();
    void SetPlay();

    // The stock: the stored quantity under the bonus's name (0 when missing).
    int32_t Stock() const;

    // "x" and the stored stock: a level start spends it while the shop is closed.
    void ShowStock();

  protected:
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;
};

}  // namespace game
