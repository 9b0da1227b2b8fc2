#pragma once
// The upgrade panel: two permanent upgrades bought with coins, the power level ("power", which multiplies
// every shot's damage) and the maximum-power level ("maxpower"). Prices and values come from the
// configuration record.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"

namespace game {

class UpgradeManager : public engine::Behaviour<UpgradeManager> {
  public:
    engine::Handle<engine::UiButton> btnUpgradePower;
    engine::Handle<engine::UiButton> btnUpgradeMax;
    engine::Handle<engine::UiText> txtValueMax;
    engine::Handle<engine::UiText> txtValuePower;
    engine::Handle<engine::UiText> txtPriceMax;
    engine::Handle<engine::UiText> txtPricePower;
    int32_t priceMax = 0;    // the next maximum-power level's price, as last loaded
    int32_t pricePower = 0;  // the next power level's price, as last loaded
    float valueMax = 0;
    float valuePower = 0;
    engine::Handle<engine::Node> trnPerPower;  // parent of the power level indicators, in order
    engine::Handle<engine::Node> trnPerMax;
    std::array<engine::SpriteRef, 2> spritePer;  // [0] empty, [1] filled

    // What the price plate says once an upgrade is at its top, and the coin icon it then hides.
    static constexpr const char* kTopLabel = "MAX";
    static constexpr const char* kCoinIcon = "CoinIcon";
    static constexpr int kIndicators = 10;
    static constexpr float kCoinGap = 24;  // how far the coin pushes the price label off the plate's middle

    void ClickUpgradePower();
    void ClickUpgradeMax();
    void LoadPower();
    void LoadMax();
    bool CheckCoin(int32_t value) const;
    void UpdateState();

    // Indicators filled for level p of a table of n levels.
    static int Filled(int32_t p, int32_t n) {
        return n > 0 ? static_cast<int>((static_cast<int64_t>(p) * 10) / n) : 0;
    }

  protected:
    void OnActivate() override;
    void OnFirstFrame() override;

  private:
    // One upgrade's row: the stored level under `key` against its value and price tables.
    struct Row {
        const char* key;
        const std::vector<float>& values;
        const std::vector<int32_t>& prices;
        engine::UiButton* button;
        engine::UiText* txtValue;
        engine::UiText* txtPrice;
        engine::Node* indicators;
        float& value;
        int32_t& price;
    };
    Row PowerRow();
    Row MaxRow();
    static int32_t StoredLevel(const Row& row);
    void Load(const Row& row);
    void ShowFilled(const Row& row, int filled);
    void ShowCoinIcon(const Row& row, engine::Node* icon, bool show);
    void Buy(const Row& row);
    bool BelowTop(const Row& row) const;
};

}  // namespace game
