#include "game/meta/PopupBuy.h"

#include <charconv>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/meta/ItemShop.h"
#include "game/meta/PanelShop.h"
#include "game/meta/SelectLevelManager.h"

namespace game {

namespace {

PanelShop* Shop() {
    auto* gm = GameManager::Instance.get();
    return gm && gm->selectLevelManager ? gm->selectLevelManager->panelShop.get() : nullptr;
}

int32_t Balance() {
    return GameManager::Instance ? GameManager::Instance->coin : 0;
}

// How many more units of the selected bonus the stock can take.
int64_t Room() {
    PanelShop* shop = Shop();
    if (!shop || !shop->itemSelect) return INT32_MAX;
    const TypeBonus type = shop->itemSelect->type;
    return int64_t{prefkeys::MaxBonusStock(type)} - engine::Prefs::GetInt(Name(type));
}

}  // namespace

std::string PopupBuy::PriceText(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void PopupBuy::ResetPrice(int32_t basePrice) {
    PanelShop* shop = Shop();
    if (ImgIcon && shop && shop->itemSelect && shop->itemSelect->img) {
        ImgIcon->SetSprite(shop->itemSelect->img->sprite);
        ImgIcon->SetNativeSize();
    }
    _basePrice = static_cast<float>(basePrice);
    Number = 0;
    UpdatePrice();
}

void PopupBuy::UpdatePrice() {
    if (TxtNumber) TxtNumber->SetText(std::to_string(Number));
    const float total = _basePrice * static_cast<float>(Number);
    if (TxtPrice) TxtPrice->SetText(PriceText(total));
    // Compared in double: a float total can round below the balance once prices times counts pass 2^24, and
    // the debit that follows a purchase would then be refused after the stock was raised.
    const double coin = Balance();
    const double base = _basePrice;
    // Nothing to buy at 0: BUY stays off rather than closing the popup for nothing. The stock may not pass
    // its bound either; the shop refuses such a purchase whole.
    const int64_t room = Room();
    if (ButtonOk)
        Extensions::SetInteractable(*ButtonOk, Number > 0 && base * Number <= coin && Number <= room);
    if (ButtonPlus)
        Extensions::SetInteractable(*ButtonPlus,
                                    base * (static_cast<double>(Number) + 1) <= coin && Number < room);
    if (ButtonSub) Extensions::SetInteractable(*ButtonSub, Number > 0);
}

void PopupBuy::ButtonPlusClick() {
    Number += 1;
    UpdatePrice();
}

void PopupBuy::ButtonSubClick() {
    if (Number > 0) Number -= 1;
    UpdatePrice();
}

void PopupBuy::ButtonOkClick() {
    if (PanelShop* shop = Shop()) shop->ChangeValue(Number);
    node().SetActive(false);
}

void PopupBuy::ButtonCloseClick() {
    node().SetActive(false);
}

}  // namespace game
