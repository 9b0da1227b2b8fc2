#pragma once
// The quantity popup of the bonus shop. Its limits are what keep purchases paid: buy is usable only while the
// total is within the balance and plus only while one more unit would be.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game {

class PopupBuy : public engine::Behaviour<PopupBuy> {
  public:
    int32_t Number = 0;  // the quantity chosen
    engine::Handle<engine::UiImage> ImgIcon;
    engine::Handle<engine::UiText> TxtNumber;
    engine::Handle<engine::UiText> TxtPrice;  // the total
    engine::Handle<engine::UiButton> ButtonOk;
    engine::Handle<engine::UiButton> ButtonSub;
    engine::Handle<engine::UiButton> ButtonPlus;
    float _basePrice = 0;

    void ResetPrice(int32_t basePrice);
    void UpdatePrice();
    void ButtonOkClick();
    void ButtonCloseClick();
    void ButtonPlusClick();
    void ButtonSubClick();

    // A float as the shop writes prices: plain digits, no decimals when it is whole ("300", "100000",
    // "150.5"), never an exponent.
    static std::string PriceText(float value);
};

}  // namespace game
