/*
 * Shows the playfield's timed hints and clears its hazards. SetSafe and SetUnSafe share
 * SetMarkers, which places a marker per position and starts a Blink on it; SetInfoWave writes the
 * banner and leaves ClearInfo to empty it. Both sequences wait on IsLoading first, so their time
 * is not spent behind the loading screen. OnDeactivate resets what an interrupted sequence would
 * leave visible.
 */
#include "game/gameplay/GamePlay.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/extras/ShotPattern.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnemyManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/player/Item.h"

namespace game {

void GamePlay::OnCreate() {
    Instance.Set(this);
    // Hidden after Instance is set, so others can still reach it; the session's OnActivate
    // switches it on.
    node().SetActive(false);
    if (gamePlayManager) gamePlayManager->ChangeState(StateGame::LOADING);
}

// Leaving stops the blinks half-way: what they left on would greet the next visit.
void GamePlay::OnDeactivate() {
    for (engine::Node* parent : {trnsSafe, trnsUnSafe}) {
        if (!parent) continue;
        // Switches off the pictures, not the nodes: SetMarkers re-enables just the picture of a
        // reused marker, so an inactive node would stay unseen.
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* marker = parent->child(i).GetComponent<engine::UiImage>()) marker->enabled = false;
    }
    if (txtInfo) txtInfo->SetText("");
}

void GamePlay::OnDestroy() {
    Instance.Clear(this);
}

bool GamePlay::IsLoading() const {
    // Without a loading manager this is false, and the waits below end at once.
    return loadingManager && loadingManager->node().activeInHierarchy();
}

void GamePlay::SetSafe(std::span<const engine::Vec3> positions) {
    SetMarkers(trnsSafe, imgSafe, positions);
}

void GamePlay::SetUnSafe(std::span<const engine::Vec3> positions) {
    SetMarkers(trnsUnSafe, imgUnSafe, positions);
}

void GamePlay::SetMarkers(engine::Node* parent, const engine::UiImage* tmpl,
                          std::span<const engine::Vec3> positions) {
    if (!parent || !tmpl) return;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int index = static_cast<int>(i);
        engine::UiImage* marker = nullptr;
        // With two children and three positions, children 0 and 1 are reused and a copy is made
        // for index 2, which becomes a child for later calls.
        if (parent->childCount() > index) {
            marker = parent->child(index).GetComponent<engine::UiImage>();
        } else {
            engine::Node& copy = engine::Node::Instantiate(tmpl->node(), parent);
            copy.SetActive(true);
            copy.SetLocalScale(1);
            marker = copy.GetComponent<engine::UiImage>();
        }
        if (!marker) continue;
        marker->node().SetPosition(positions[i]);
        marker->enabled = true;
        StartSequence(Blink(marker));
    }
}

// Five flashes over three seconds, ending hidden; the count starts when the field can be seen.
engine::Sequence GamePlay::Blink(engine::UiImage* marker) {
    co_await engine::WaitUntil([this] { return !IsLoading(); });
    for (int k = 0; k < 10; ++k) {
        marker->enabled = (k % 2 == 0);
        co_await engine::Wait(0.3f);
    }
    marker->enabled = false;
}

void GamePlay::SetInfoWave(std::string_view /*title*/, int wave) {
    if (!txtInfo) return;
    // In an endless run the text is still written and cleared, but not drawn.
    txtInfo->enabled = !(GameManager::Instance && GameManager::Instance->isEndless);
    std::string text = "Wave " + std::to_string(wave) + "/" + std::to_string(LoadMap::countWave) + ":";
    // Wave 2 of 5 becomes "WAVE 2/5:". The lambda takes unsigned char because toupper is undefined
    // for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    txtInfo->SetText(std::move(text));
    StartSequence(ClearInfo());
}

engine::Sequence GamePlay::ClearInfo() {
    co_await engine::WaitUntil([this] { return !IsLoading(); });
    co_await engine::Wait(3.0f);
    if (txtInfo) txtInfo->SetText("");
}

// Rewards stay on the field for the player to collect; what would still hurt the ship goes.
void GamePlay::DisableItemEnemy() {
    EnemyManager* director = EnemyManager::Instance;
    if (!director) return;
    std::vector<Item*> items;
    director->node().GetComponentsInChildren(items);
    // Pattern shots live in their own pool and are cleared just in a boss wave; the items below
    // are handled in any wave.
    if (director->loadMap && director->loadMap->isWaveBoss()) engine::ShotPool::ClearAll();
    for (Item* item : items) {
        if (item->checkTypes({TypeItem::BonusBullet, TypeItem::DuiGa, TypeItem::Gold, TypeItem::Silver,
                              TypeItem::ThitGa1, TypeItem::ThitGa2}))
            continue;
        // Hidden rather than destroyed, so the director can take the same copies again for later
        // drops and shots.
        Extensions::HideObject(item->node());
    }
}

}  // namespace game
