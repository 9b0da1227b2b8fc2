#include "game/gameplay/HomeManager.h"

#include "game/ads/ManagerAds.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"

namespace game {

void HomeManager::OnCreate() {
    EventDispatcherExtension::RegisterListener(
        this, EventID::Coin, [this](const Payload&) { Extensions::ShowCoin(this, txtCoin.get()); });
}

void HomeManager::OnActivate() {
    EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0});
}

void HomeManager::OnFirstFrame() {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
}

void HomeManager::OnClickStart(engine::UiButton& btn) {
    Extensions::Click(btn, [] {
        GameManager::Instance->isEndless = false;
        GameManager::Instance->ChangeState(Scene::SELECTLEVEL);
    });
}

void HomeManager::OnClickEndless(engine::UiButton& btn) {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
    Extensions::Click(btn, [] {
        GameManager::Instance->level = 1;
        GameManager::Instance->isEndless = true;
        GameManager::Instance->ChangeState(Scene::GAMEPLAY);
    });
}

void HomeManager::OnClickShop(engine::UiButton& btn) {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
    Extensions::Click(btn, [] { GameManager::Instance->ChangeState(Scene::SHOP); });
}

void HomeManager::OnClickSetting(engine::UiButton& btn) {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
    Extensions::Click(btn, [this] {
        if (panelSetting) Extensions::Show(*panelSetting, 1);
    });
}

void HomeManager::OnClickRate() {
    if (ManagerAds::Ins) {
        ManagerAds::Ins->ShowBanner();
        ManagerAds::Ins->RateApp();
    }
}

void HomeManager::OnClickMoreGame() {
    if (ManagerAds::Ins) ManagerAds::Ins->MoreGame();
}

void PanelSetting::OnActivate() {
    auto* gm = GameManager::Instance.get();
    if (!gm) return;
    if (checkSound) checkSound->SetSprite(gm->checkSprite(gm->sound));
    if (checkMusic) checkMusic->SetSprite(gm->checkSprite(gm->music));
}

void PanelSetting::ClickSound(engine::UiButton& btn) {
    GameManager::Instance->ChangeSound(btn.node().GetComponent<engine::UiImage>());
}

void PanelSetting::ClickMusic(engine::UiButton& btn) {
    GameManager::Instance->ChangeMusic(btn.node().GetComponent<engine::UiImage>());
}

void PanelSetting::ClickExit(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { Extensions::Hide(*this); });
}

}  // namespace game
