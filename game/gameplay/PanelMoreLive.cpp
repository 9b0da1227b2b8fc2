#include "game/gameplay/PanelMoreLive.h"

#include "engine/extras/FrameEvents.h"
#include "game/ads/ManagerAds.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelGameOver.h"
#include "game/levels/LoadMap.h"
#include "game/player/PlayerController.h"

namespace game {

// The video button follows the ad's availability every frame, whether the panel shows or not.
void PanelMoreLive::OnCreate() {
    frameSubscription_ = engine::FrameEvents::Subscribe([this] {
        if (btnShowVideo)
            Extensions::SetInteractable(*btnShowVideo, !GamePlayManager::IsShowVideo && ManagerAds::Ins &&
                                                           ManagerAds::Ins->IsRewardVideoAvailable());
    });
}

void PanelMoreLive::OnDestroy() {
    if (frameSubscription_ >= 0) engine::FrameEvents::Unsubscribe(frameSubscription_);
    frameSubscription_ = -1;
}

void PanelMoreLive::ShowPanel() {
    node().SetActive(true);
    if (btnBuyCoin)
        Extensions::SetInteractable(*btnBuyCoin,
                                    GameManager::Instance && GameManager::Instance->coin >= kPrice);
}

void PanelMoreLive::ClickBuyCoin(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { Continues(); });
}

void PanelMoreLive::ClickShowVideo(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        if (!ManagerAds::Ins) return;
        ManagerAds::Ins->ShowRewardedVideo(*this, [this](bool rewarded) {
            if (rewarded) MoreLive();
        });
    });
}

void PanelMoreLive::Continues() {
    if (GameManager::Instance) GameManager::Instance->ChangeCoin(-kPrice);
    Revive();
}

void PanelMoreLive::MoreLive() {
    GamePlayManager::IsShowVideo = true;
    Revive();
}

// The level goes on where it stood: waves and score are kept.
void PanelMoreLive::Revive() {
    node().SetActive(false);
    if (panelGameOver) Extensions::Hide(*panelGameOver);
    const bool endless = GameManager::Instance && GameManager::Instance->isEndless;
    GamePlayManager* session = GamePlayManager::Instance;
    if (session) {
        session->SetBullet(endless ? -3 : 0);
        session->SetHealth(1);  // the life the continue bought
    }
    if (auto* ship = PlayerController::Instance.get()) {
        ship->OnInit();
        ship->EnterReleased();
    }
    if (session) session->Continued();
    // The wave check gives up when the field clears while the ship is dead (a boss wave then ends in the game
    // over): with the ship back, a new one takes the level on from where it stands.
    if (const GameManager* gm = GameManager::Instance; gm && gm->loadManager && gm->loadManager->loadMap) {
        LoadMap& loader = *gm->loadManager->loadMap;
        if (!loader.AnyWaveObjectActive()) loader.CheckWave();
    }
}

void PanelMoreLive::OnPointerClick(const engine::PointerEvent& e) {
    if (goBg && e.target == goBg) node().SetActive(false);
}

}  // namespace game
