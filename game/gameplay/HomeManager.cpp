/*
 * Turns presses on the home screen into scene changes, ad calls and the settings panel. Start and
 * endless first write the run's mode to GameManager and then call ChangeState; the result panels
 * later read that mode to decide on coins and unlocks. The coin label is filled through an event:
 * a listener registered on creation redraws it, and each activation posts that event once. The
 * settings panel takes its sprites from GameManager's sound and music flags.
 */
#include "game/gameplay/HomeManager.h"

#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "game/ads/ManagerAds.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"

namespace game {

void HomeManager::OnCreate() {
    // The payload is ignored, so the zero that OnActivate posts serves only as a trigger to redraw
    // the label.
    EventDispatcherExtension::RegisterListener(
        this, EventID::Coin, [this](const Payload&) { Extensions::ShowCoin(this, txtCoin.get()); });
}

void HomeManager::OnActivate() {
    EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0});
}

void HomeManager::OnFirstFrame() {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
}

// Escape (a phone's back key) on the home screen itself, with no panel over it, leaves the game, as a phone's
// back key leaves an app's first screen; over a panel it is that panel's close key. An ad over the screen
// takes the keys itself.
void HomeManager::OnFrame() {
    if (!engine::Input::KeyPressed(engine::Key::Escape)) return;
    if (panelSetting && panelSetting->node().activeSelf()) return;
    engine::App::RequestQuit();
}

void HomeManager::OnClickStart(engine::UiButton& btn) {
    Extensions::Click(btn, [] {
        // An earlier endless run may have left the flag set; a campaign win would then unlock
        // nothing, as PanelComplete skips the unlock while it is true.
        GameManager::Instance->isEndless = false;
        GameManager::Instance->ChangeState(Scene::SELECTLEVEL);
    });
}

void HomeManager::OnClickEndless(engine::UiButton& btn) {
    if (ManagerAds::Ins) ManagerAds::Ins->ShowBanner();
    Extensions::Click(btn, [] {
        // Endless begins at level 1 whatever level was played before, so both fields are written
        // ahead of the scene change.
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
    // The image handed over is looked up on the pressed button's own node, not taken from
    // checkSound.
    GameManager::Instance->ChangeSound(btn.node().GetComponent<engine::UiImage>());
}

void PanelSetting::ClickMusic(engine::UiButton& btn) {
    GameManager::Instance->ChangeMusic(btn.node().GetComponent<engine::UiImage>());
}

void PanelSetting::ClickExit(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { Extensions::Hide(*this); });
}

}  // namespace game
