/*
 * Shows the result of a lost run and offers the ways on from it. Whether the run is endless
 * decides the layout: endless pays coins on activation and hides the continue button, while a
 * campaign level offers the continue and pays nothing.
 */
#include "game/gameplay/PanelGameOver.h"

#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/PanelMoreLive.h"

namespace game {

void PanelGameOver::OnActivate() {
    GameManager* gm = GameManager::Instance;
    const bool endless = gm && gm->isEndless;
    if (btnMoreLive) btnMoreLive->node().SetActive(!endless);
    const int32_t score = GamePlayManager::Instance ? GamePlayManager::Instance->score : 0;
    if (txtScore) txtScore->SetText(std::to_string(score));
    if (txtHighScore) txtHighScore->SetText(std::to_string(engine::Prefs::GetInt(prefkeys::kHigh)));
    if (txtCoin) txtCoin->node().SetActive(endless);
    if (endless) {
        // Integer division drops the half: a score of 101 earns 50.
        const int32_t earned = score / 2;
        // No null test is needed, since endless is true only when gm is set.
        gm->ChangeCoin(earned);
        if (txtCoin) txtCoin->SetText(std::to_string(earned));
    }
}

void PanelGameOver::ClickHome(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        if (GameManager::Instance) GameManager::Instance->ChangeState(Scene::HOME);
    });
}

void PanelGameOver::ClickContinues(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        // This panel stays up underneath; PanelMoreLive hides it once the player is revived.
        if (moreLive) moreLive->ShowPanel();
    });
}

void PanelGameOver::ClickRestart(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        if (GamePlayManager::Instance) GamePlayManager::Instance->RestartLevel();
    });
}

}  // namespace game
