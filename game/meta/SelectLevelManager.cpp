#include "game/meta/SelectLevelManager.h"

#include "engine/prefs/PrefStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"

namespace game {

using engine::Prefs;

void SelectLevelManager::OnCreate() {
    if (!Prefs::HasKey(prefkeys::kLevel)) Prefs::SetInt(prefkeys::kLevel, 1);
    if (!Prefs::HasKey(prefkeys::kMax)) Prefs::SetInt(prefkeys::kMax, 1);
    EventDispatcherExtension::RegisterListener(this, EventID::Coin,
                                               [this](const Payload&) { Extensions::ShowCoin(this, txtCoin); });
}

void SelectLevelManager::OnActivate() { EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0}); }

void SelectLevelManager::SetNextLevel() {
    int next = GameManager::Instance->level + 1;
    if (next >= Prefs::GetInt(prefkeys::kMax)) Prefs::SetInt(prefkeys::kMax, next);
}

void SelectLevelManager::OnClickButton(engine::UiButton& btn) {
    Extensions::Click(btn, [&btn] {
        std::string label = btn.Label();
        try {
            size_t used = 0;
            int level = std::stoi(label, &used);
            if (used != label.size()) return;
            GameManager::Instance->level = level;
            Prefs::SetInt(prefkeys::kLevel, level);
            GameManager::Instance->ChangeState(Scene::GAMEPLAY);
        } catch (const std::exception&) {
        }
    });
}

void SelectLevelManager::ClickBack(engine::UiButton& btn) {
    Extensions::Click(btn, [] { GameManager::Instance->ChangeState(Scene::HOME); });
}

}  // namespace game
