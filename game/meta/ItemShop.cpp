/*
 * Shows one bonus with its price and stock, and passes a click on it to the shop panel, which
 * decides what is selected. The two tweens are created once and then only paused and resumed as
 * the selection changes.
 */
#include "game/meta/ItemShop.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/meta/GameData.h"
#include "game/meta/PanelShop.h"
#include "game/meta/SelectLevelManager.h"

namespace game {

int32_t ItemShop::Stock() const {
    // The bonus name is the storage key, the same one PanelShop::ChangeValue writes after a
    // purchase.
    return engine::Prefs::GetInt(Name(type));
}

void ItemShop::OnFirstFrame() {
    // The place is read once, here: selecting the item later moves it to the end of its siblings,
    // and its index would then point at another price.
    const int s = node().SiblingIndex();
    const GameData* data = GameData::Instance;
    if (data && s >= 0 && s < static_cast<int>(data->ShopInfors.size())) {
        price = data->ShopInfors[static_cast<size_t>(s)].Price;
    } else {
        // Without a list entry, price keeps its earlier value, 0 by default.
        engine::Log::Error("bonus shop: no price for " + node().Path() + " (the price list has " +
                           std::to_string(data ? data->ShopInfors.size() : 0) +
                           " entries, the item sits at place " + std::to_string(s) + ")");
    }
    if (auto* btn = node().GetComponent<engine::UiButton>()) {
        btn->AddListener([this, btn] {
            Extensions::Click(*btn, [this] {
                auto* gm = GameManager::Instance.get();
                if (gm && gm->selectLevelManager && gm->selectLevelManager->panelShop)
                    gm->selectLevelManager->panelShop->SetSelect(*this);
            });
        });
    }
    if (txtCoin) txtCoin->SetText(std::to_string(price));
    ShowStock();
    if (img) bullet = engine::Tweens::Scale(img->node(), 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    if (imgEff)
        eff = engine::Tweens::Rotate(imgEff->node(), 180.0f, 1.0f, true)
                  .SetLoops(-1, engine::LoopType::Incremental)
                  .SetEase(engine::Ease::Linear);
    // The tweens exist by now, so this holds them at rest until the item is selected.
    SetPause();
}

void ItemShop::OnActivate() {
    ShowStock();
}

void ItemShop::ShowStock() {
    if (txtCount) txtCount->SetText("x" + std::to_string(Stock()));
}

void ItemShop::OnDestroy() {
    bullet.Kill();
    eff.Kill();
}

void ItemShop::SetPause() {
    bullet.Pause();
    eff.Pause();
    // Pausing can stop a tween midway, so the resting scale and angle are put back by hand.
    if (img) img->node().SetLocalScale(1.0f);
    if (imgEff) imgEff->node().SetLocalRotation(0);
}

void ItemShop::SetPlay() {
    bullet.Play();
    eff.Play();
}

}  // namespace game
