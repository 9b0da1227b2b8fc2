/*
 * Runs the bonus shop's selection and purchases. An item's click arrives in SetSelect, which opens
 * the buy popup with that item's unit price; ChangeValue then applies a quantity to the selected
 * item. Clicks on the dimmer move the selection, drop it or close the shop. All of these work on
 * itemSelect, and with nothing selected ChangeValue does nothing.
 */
#include "game/meta/PanelShop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/meta/ItemShop.h"
#include "game/meta/PopupBuy.h"

namespace game {

using engine::Prefs;

void PanelShop::OnCreate() {
    EventDispatcherExtension::RegisterListener(
        this, EventID::Coin, [this](const Payload&) { Extensions::ShowCoin(this, txtCoin.get()); });
}

void PanelShop::OnActivate() {
    if (goBg) goBg->SetActive(false);
    // The amount is irrelevant: this panel's listener ignores the payload and just refreshes the
    // coin text.
    EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0});
    UnSelect();
}

void PanelShop::SetSelect(ItemShop& item) {
    // Paused before the new item plays, so selecting the same item again leaves it running.
    if (itemSelect) itemSelect->SetPause();
    if (goBg) {
        // The dimmer goes last first and the item after it; the other way round the dimmer would
        // cover the item.
        goBg->SetAsLastSibling();
        goBg->SetActive(true);
    }
    item.node().SetAsLastSibling();  // above the dimmer
    itemSelect = &item;
    if (trnSelect) {
        trnSelect->SetActive(true);
        if (auto* popup = trnSelect->GetComponent<PopupBuy>()) popup->ResetPrice(item.price);
    }
    item.SetPlay();
}

void PanelShop::UnSelect() {
    if (goBg) {
        goBg->SetAsFirstSibling();
        goBg->SetActive(false);
    }
    if (itemSelect) itemSelect->SetPause();
    itemSelect = nullptr;
    if (trnSelect) trnSelect->SetActive(false);
}

void PanelShop::OnPointerClick(const engine::PointerEvent& e) {
    if (!goBg || e.target != goBg) return;
    // The event's world position is the pointer converted by the main camera.
    const engine::Vec2 p = e.worldPosition;
    // The dimmer takes the click in place of the items below it, so the item meant is found by its
    // collider.
    if (engine::Collider2D* hit = engine::Physics2D::OverlapPoint(p)) {
        if (auto* item = hit->node().GetComponent<ItemShop>()) {
            UnSelect();
            SetSelect(*item);
            return;
        }
    }
    // The frame is measured from the world origin, edges included: inside it a click only drops
    // the selection, outside it closes the shop.
    if (std::fabs(p.x) <= kFrameHalfWidth && std::fabs(p.y) <= kFrameHalfHeight) {
        UnSelect();
    } else {
        node().SetActive(false);
    }
}

void PanelShop::ChangeValue(int32_t value) {
    if (!itemSelect) return;
    const std::string key(Name(itemSelect->type));
    // Added in 64 bits so that a large value cannot wrap round before the limits are checked.
    const int64_t stock = static_cast<int64_t>(Prefs::GetInt(key)) + value;
    if (stock < 0) {
        engine::Log::Message("abc");
        return;
    }
    // Checked before anything changes: a refused purchase takes no coins and adds nothing.
    if (stock > prefkeys::MaxBonusStock(itemSelect->type)) return;
    // Three units at 120 cost 360, which a balance of 300 refuses below.
    const int64_t cost = static_cast<int64_t>(value) * itemSelect->price;
    GameManager* gm = GameManager::Instance;
    // The last test keeps the new balance within 32 bits when cost is negative: coin - cost may
    // not exceed INT32_MAX.
    if (!gm || cost > gm->coin || cost < static_cast<int64_t>(gm->coin) - INT32_MAX) return;
    Prefs::SetInt(key, static_cast<int32_t>(stock));
    if (itemSelect->txtCount) itemSelect->txtCount->SetText("x" + std::to_string(stock));
    gm->ChangeCoin(static_cast<int32_t>(-cost));
}

void PanelShop::ClickStart(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        GameManager::Instance->ChangeState(Scene::GAMEPLAY);
    });
}

// Nothing needs clearing here, since OnActivate drops the selection at the next opening.
void PanelShop::ClickExit(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { node().SetActive(false); });
}

}  // namespace game
