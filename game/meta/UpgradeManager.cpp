#include "game/meta/UpgradeManager.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/meta/PopupBuy.h"

namespace game {

using engine::Prefs;

namespace {
const DataGame& Data() {
    return GameManager::Instance ? GameManager::Instance->data() : GameConfig::Fallback().dataGame;
}
}  // namespace

UpgradeManager::Row UpgradeManager::PowerRow() {
    const DataGame& d = Data();
    return {prefkeys::kPower,      d.valuePower,        d.pricePower,
            btnUpgradePower.get(), txtValuePower.get(), txtPricePower.get(),
            trnPerPower.get(),     valuePower,          pricePower};
}

UpgradeManager::Row UpgradeManager::MaxRow() {
    const DataGame& d = Data();
    return {prefkeys::kMaxPower, d.valueMax,        d.priceMax,
            btnUpgradeMax.get(), txtValueMax.get(), txtPriceMax.get(),
            trnPerMax.get(),     valueMax,          priceMax};
}

void UpgradeManager::OnFirstFrame() {
    if (btnUpgradePower) btnUpgradePower->AddListener([this] { ClickUpgradePower(); });
    if (btnUpgradeMax) btnUpgradeMax->AddListener([this] { ClickUpgradeMax(); });
}

void UpgradeManager::OnActivate() {
    LoadMax();
    LoadPower();
}

bool UpgradeManager::CheckCoin(int32_t value) const {
    return GameManager::Instance && value <= GameManager::Instance->coin;
}

bool UpgradeManager::BelowTop(const Row& row) const {
    const int32_t n = static_cast<int32_t>(row.values.size());
    return Prefs::GetInt(row.key) < n - 1;
}

// The stored level, brought inside its table (and stored so) when a damaged store holds one outside it.
int32_t UpgradeManager::StoredLevel(const Row& row) {
    const int32_t n = static_cast<int32_t>(row.values.size());
    const int32_t stored = Prefs::GetInt(row.key);
    const int32_t p = std::clamp(stored, 0, std::max(n - 1, 0));
    if (p != stored) {
        // Named as the store's own repairs are: the file, then the field.
        const std::filesystem::path& file = Prefs::Store().path();
        engine::Log::Warning((file.empty() ? std::string("preferences") : file.string()) + ": '" + row.key +
                             "' " + std::to_string(stored) + " is outside the upgrade's table of " +
                             std::to_string(n) + " levels and became " + std::to_string(p));
        Prefs::SetInt(row.key, p);
    }
    return p;
}

void UpgradeManager::Load(const Row& row) {
    const int32_t p = StoredLevel(row);
    const int32_t n = static_cast<int32_t>(row.values.size());
    // The coin beside the price; at the top there is nothing left to pay for.
    engine::Node* coinIcon = row.button ? row.button->node().Find(kCoinIcon) : nullptr;
    if (p >= n - 1) {
        if (row.button) row.button->interactable = false;
        if (row.txtValue) row.txtValue->SetText("");
        if (row.txtPrice) row.txtPrice->SetText(kTopLabel);
        ShowCoinIcon(row, coinIcon, false);
        if (n > 0) Prefs::SetInt(row.key, n - 1);
        ShowFilled(row, kIndicators);  // full: an empty row read as level 0
        return;
    }
    ShowCoinIcon(row, coinIcon, true);
    const size_t at =
        static_cast<size_t>(std::max<int32_t>(p, 0));  // a damaged store may hold a negative level
    row.value = row.values[at];
    row.price = at < row.prices.size() ? row.prices[at] : 0;
    if (row.txtValue) row.txtValue->SetText("+" + PopupBuy::PriceText(row.value));
    if (row.txtPrice) row.txtPrice->SetText(std::to_string(row.price));
    if (row.button) row.button->interactable = CheckCoin(row.price);
    ShowFilled(row, Filled(p, n));
}

// Without its coin the label sits in the middle of the plate.
void UpgradeManager::ShowCoinIcon(const Row& row, engine::Node* icon, bool show) {
    if (!icon || icon->activeSelf() == show) return;
    icon->SetActive(show);
    if (!row.txtPrice) return;
    engine::Node& label = row.txtPrice->node();
    const engine::Vec3 at = label.localPosition();
    label.SetLocalPosition({at.x + (show ? kCoinGap : -kCoinGap), at.y, at.z});
}

void UpgradeManager::ShowFilled(const Row& row, int filled) {
    if (!row.indicators) return;
    for (int k = 0; k < row.indicators->childCount(); ++k)
        if (auto* img = row.indicators->child(k).GetComponent<engine::UiImage>())
            img->SetSprite(spritePer[k < filled ? 1 : 0]);
}

void UpgradeManager::LoadPower() {
    Load(PowerRow());
}
void UpgradeManager::LoadMax() {
    Load(MaxRow());
}

void UpgradeManager::Buy(const Row& row) {
    // Two presses inside one press animation both pass the button's check; only a purchase that can still be
    // paid goes through, or the second would raise the level while the shell refuses its debit.
    if (!BelowTop(row) || !CheckCoin(row.price)) return;
    Prefs::SetInt(row.key, Prefs::GetInt(row.key) + 1);
    GameManager::Instance->ChangeCoin(-row.price);  // the price loaded before the purchase
}

void UpgradeManager::ClickUpgradePower() {
    if (!btnUpgradePower) return;
    Extensions::Click(*btnUpgradePower, [this] {
        Buy(PowerRow());
        LoadPower();
        UpdateState();
    });
}

void UpgradeManager::ClickUpgradeMax() {
    if (!btnUpgradeMax) return;
    Extensions::Click(*btnUpgradeMax, [this] {
        Buy(MaxRow());
        LoadMax();
        UpdateState();
    });
}

void UpgradeManager::UpdateState() {
    Row power = PowerRow(), max = MaxRow();
    if (btnUpgradePower) btnUpgradePower->interactable = BelowTop(power) && CheckCoin(pricePower);
    if (btnUpgradeMax) btnUpgradeMax->interactable = BelowTop(max) && CheckCoin(priceMax);
}

}  // namespace game
