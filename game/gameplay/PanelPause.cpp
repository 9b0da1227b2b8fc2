/*
 * Shows the sound and music settings when the panel opens and turns its three buttons into
 * actions. Resuming sets the shared static game state back to PLAY and releases the ship, while
 * the other two hide the panel first and then restart the level or change the scene.
 */
#include "game/gameplay/PanelPause.h"

#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/player/PlayerController.h"

namespace game {

void PanelPause::OnActivate() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (checkSound) checkSound->SetSprite(gm->checkSprite(gm->sound));
    if (checkMusic) checkMusic->SetSprite(gm->checkSprite(gm->music));
}

void PanelPause::ClickResume(engine::UiButton& btn) {
    Extensions::Click(btn, [this] { Resume(); });
}

void PanelPause::Resume() {
    GamePlayManager::state = StateGame::PLAY;
    Extensions::Hide(*this);
    if (auto* ship = PlayerController::Instance.get()) ship->EnterReleased();
}

void PanelPause::ClickAgain(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        if (GamePlayManager::Instance) GamePlayManager::Instance->RestartLevel();
    });
}

void PanelPause::ClickMenu(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        GameManager* gm = GameManager::Instance;
        if (!gm) return;
        // Leaving an endless run turns half its score into coins, so 100 points pay 50; it must
        // come before the change to HOME.
        if (gm->isEndless && GamePlayManager::Instance) gm->ChangeCoin(GamePlayManager::Instance->score / 2);
        gm->ChangeState(Scene::HOME);
    });
}

}  // namespace game
