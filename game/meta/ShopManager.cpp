/*
 * Keeps the coin label current through a Coin listener registered on creation; each activation
 * posts that event itself, so the label is filled before any coins change hands.
 */
#include "game/meta/ShopManager.h"

#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"

namespace game {

void ShopManager::OnCreate() {
    EventDispatcherExtension::RegisterListener(
        this, EventID::Coin, [this](const Payload&) { Extensions::ShowCoin(this, txtCoin); });
}

void ShopManager::OnActivate() {
    EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0});
}

void ShopManager::ClickBack(engine::UiButton& btn) {
    Extensions::Click(btn, [] { GameManager::Instance->ChangeState(Scene::HOME); });
}

}  // namespace game
