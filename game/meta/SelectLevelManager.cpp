/*
 * Runs the level map: stored progress decides which buttons respond, which one glows and pulses,
 * and where the map rests. OnCreate seeds the progress keys, subscribes to coin events and wires
 * the buttons; OnActivate relies on that subscription to refresh the coin label, then moves the
 * marker, scroll and focus to the highest unlocked level. A tap stores the chosen level in
 * GameManager and the preferences, then shows the bonus shop.
 */
#include "game/meta/SelectLevelManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/flow/Tween.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiFocus.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/meta/Lines.h"
#include "game/meta/PanelShop.h"

namespace game {

using engine::Prefs;

namespace {

// A label read as a whole number, surrounding spaces allowed; anything else is no number.
bool ParseLevel(std::string_view text, int& out) {
    // std::from_chars takes neither leading spaces nor a plus sign, so both are stripped first: "
    // +12 " gives 12, while "12a" fails because parsing stops before the end. Use `out` only when
    // this returns true.
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, last - first + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void SelectLevelManager::MarkButton(int index) {
    if (index < 0 || index >= LevelCount()) return;
    engine::Node& btn = btnLevels[static_cast<size_t>(index)]->node();
    if (goEff) {
        goEff->SetParent(&btn, false);
        goEff->SetLocalPosition({0, 0, 0});
        goEff->SetActive(true);
    }
    // A pulse already running on this button is replaced, so two showings never fight over its scale.
    engine::Tweens::Kill(btn);
    // A killed pulse can leave the button at, say, 1.07, so the scale returns to 1 before the next
    // one starts.
    btn.SetLocalScale(1.0f);
    engine::Tweens::Scale(btn, kPulseScale, kPulseSeconds).SetLoops(-1, engine::LoopType::Yoyo);
}

void SelectLevelManager::OnCreate() {
    if (!Prefs::HasKey(prefkeys::kLevel)) Prefs::SetInt(prefkeys::kLevel, 1);
    if (!Prefs::HasKey(prefkeys::kMax)) Prefs::SetInt(prefkeys::kMax, 1);
    const int a = Prefs::GetInt(prefkeys::kMax);
    EventDispatcherExtension::RegisterListener(
        this, EventID::Coin, [this](const Payload&) { Extensions::ShowCoin(this, txtCoin.get()); });
    for (int i = 0; i < LevelCount(); ++i) {
        engine::UiButton* btn = btnLevels[static_cast<size_t>(i)].get();
        if (i + 1 == a) MarkButton(i);
        // With 3 levels unlocked, buttons 0 to 2 respond.
        btn->interactable = i <= a - 1;
        btn->AddListener([this, btn] { OnClickButton(*btn); });
    }
}

void SelectLevelManager::OnActivate() {
    EventDispatcherExtension::PostEvent(this, EventID::Coin, int32_t{0});
    if (panelShop) Extensions::Hide(*panelShop);
    if (lines) lines->CheckLines();
    // Finishing the last of 20 levels stores 21, and the clamp keeps the marker on index 19. With
    // no buttons the result is 0, which MarkButton and ScrollTo reject.
    const int current = std::clamp(Prefs::GetInt(prefkeys::kMax) - 1, 0, std::max(0, LevelCount() - 1));
    MarkButton(current);
    ScrollTo(current);
    // The keys' focus lands on the level the player is up to, in the middle of the map.
    for (int i = 0; i < LevelCount(); ++i)
        if (auto* f = btnLevels[static_cast<size_t>(i)]->node().GetComponent<engine::UiFocusable>())
            f->first = i == current;
}

void SelectLevelManager::ScrollTo(int index) {
    if (index < 0 || index >= LevelCount() || !trnContent || !lines || !lines->scroll) return;
    engine::UiScroll& scroll = *lines->scroll;
    const float centred = -btnLevels[static_cast<size_t>(index)]->node().localPosition().y;
    engine::Vec3 at = trnContent->localPosition();
    // std::clamp needs its bounds in order, whichever way round minY and maxY are set. A button at
    // y 900 asks for -900; limits of -700 and 0 give -700.
    at.y = std::clamp(centred, std::min(scroll.minY, scroll.maxY), std::max(scroll.minY, scroll.maxY));
    trnContent->SetLocalPosition(at);
    // Leftover scroll speed would carry the map off the chosen level.
    scroll.velocity = 0;
}

void SelectLevelManager::SetNextLevel() {
    int next = GameManager::Instance->level + 1;
    // Replaying level 2 with 5 unlocked gives 3 and leaves the 5 alone, so a replay takes no
    // progress away.
    if (next >= Prefs::GetInt(prefkeys::kMax)) Prefs::SetInt(prefkeys::kMax, next);
}

void SelectLevelManager::OnClickButton(engine::UiButton& btn) {
    engine::UiButton* b = &btn;
    Extensions::Click(btn, [this, b] {
        int level = 0;
        if (!ParseLevel(b->Label(), level)) return;  // a label that is no number chooses nothing
        GameManager::Instance->level = level;
        Prefs::SetInt(prefkeys::kLevel, level);
        if (panelShop) Extensions::Show(*panelShop, 1);
        engine::Tweens::Kill(b->node());
        b->node().SetLocalScale(1.0f);
    });
}

void SelectLevelManager::ClickBack(engine::UiButton& btn) {
    Extensions::Click(btn, [] { GameManager::Instance->ChangeState(Scene::HOME); });
}

}  // namespace game
