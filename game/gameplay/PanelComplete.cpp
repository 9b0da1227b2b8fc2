/*
 * Settles a won level as soon as its panel is activated: the high score, the coins and, outside
 * endless mode, the unlock are handled before a button is pressed. The buttons then choose where
 * to go, except the video button, which pays the same coins a second time. The amount stays in a
 * field between the two steps, so activation has to come first. Each way out hides the panel
 * before it changes scene or restarts the level.
 */
#include "game/gameplay/PanelComplete.h"

#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/ads/ManagerAds.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/gameplay/GamePlayManager.h"

namespace game {

using engine::Prefs;

void PanelComplete::OnActivate() {
    if (btnX2) btnX2->node().SetActive(true);
    EventDispatcher::Instance().PostEvent(EventID::Disable);
    const int32_t score = GamePlayManager::Instance ? GamePlayManager::Instance->score : 0;
    if (txtScore) txtScore->SetText(std::to_string(score));
    // Stored before the label below reads it back, so a new record shows at once.
    if (score >= Prefs::GetInt(prefkeys::kHigh)) Prefs::SetInt(prefkeys::kHigh, score);
    if (txtHighScore) txtHighScore->SetText(std::to_string(Prefs::GetInt(prefkeys::kHigh)));
    // The fraction is dropped: a score of 101 gives 151.5, paid as 151. The field keeps the amount
    // for ButtonX2Click.
    coin = static_cast<int32_t>(static_cast<double>(score) * 1.5);
    GameManager* gm = GameManager::Instance;
    if (gm) gm->ChangeCoin(coin);
    if (txtCoin) txtCoin->SetText(std::to_string(coin));
    // An endless run is played on top of the map: it never unlocks anything.
    if (gm && !gm->isEndless) gm->UnlockNextLevel();
}

void PanelComplete::ButtonX2Click() {
    if (!ManagerAds::Ins) return;
    ManagerAds::Ins->ShowRewardedVideo(*this, [this](bool rewarded) {
        // Without a reward nothing changes and the button stays, so the video can be asked for
        // again.
        if (!rewarded) return;
        if (btnX2) btnX2->node().SetActive(false);
        // Activation has already paid the coins once, so adding them once more makes the double:
        // 151 and 151 are the 302 shown.
        if (GameManager::Instance) GameManager::Instance->ChangeCoin(coin);
        if (txtCoin) txtCoin->SetText(std::to_string(coin * 2));
    });
}

void PanelComplete::ClickHome(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        if (GameManager::Instance) GameManager::Instance->ChangeState(Scene::HOME);
    });
}

void PanelComplete::ClickNext(engine::UiButton& btn) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // The last panel of an endless run: the next one starts again from level 1.
    if (gm->isEndless) {
        Extensions::Click(btn, [this] {
            Extensions::Hide(*this);
            if (GameManager* shell = GameManager::Instance) {
                shell->level = 1;
                shell->ChangeState(Scene::GAMEPLAY);
            }
        });
        return;
    }
    // After the last level there is no next one: back to the map at once.
    if (gm->LevelCount() > 0 && gm->level == gm->LevelCount()) {
        Extensions::Hide(*this);
        gm->ChangeState(Scene::SELECTLEVEL);
        return;
    }
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        GameManager* shell = GameManager::Instance;
        if (!shell) return;
        shell->level += 1;
        shell->ChangeState(Scene::GAMEPLAY);
    });
}

void PanelComplete::ClickRestart(engine::UiButton& btn) {
    Extensions::Click(btn, [this] {
        Extensions::Hide(*this);
        // The level starts over in place, with no scene change from here.
        if (GamePlayManager::Instance) GamePlayManager::Instance->RestartLevel();
    });
}

}  // namespace game
