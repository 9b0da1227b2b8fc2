/*
 * Gives buttons, panels, labels and recycled nodes their shared behaviour as free functions that
 * keep no state of their own. Nodes are recycled under their parent: HideObject switches one off
 * and sends it to the front, ReuseNode scans from the front for an inactive child with the
 * template's name, and InstanceNode makes a fresh copy when that finds none. Show and Hide both
 * write the one global time scale, so the later of two calls wins.
 */
#include "game/core/Extensions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/SoundManager.h"

namespace game::Extensions {

void Click(engine::UiButton& target, std::function<void()> callback) {
    if (SoundManager::Instance) SoundManager::Instance->PlayClickButton();
    engine::Tweens::Scale(target.node(), 1.1f, 0.1f)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetRealTime()
        .OnComplete(std::move(callback));
}

void PlayAudio(engine::AudioChannel& target, float volume) {
    target.volume = volume;
    if (engine::Prefs::GetInt(prefkeys::kSound) != 1) target.Play();
}

void Show(engine::Component& script, float timeScale) {
    engine::Time::SetTimeScale(timeScale);
    script.node().SetActive(true);
}

void Hide(engine::Component& script) {
    engine::Time::SetTimeScale(1);
    script.node().SetActive(false);
}

void HideObject(engine::Node& trn) {
    trn.SetActive(false);
    trn.SetAsFirstSibling();
}

void SetInteractable(engine::UiButton& button, bool on) {
    button.interactable = on;
    const float alpha = on ? 1.0f : kDisabledContentAlpha;
    for (const auto& child : button.node().children()) {
        // Only direct children are reached, and their alpha is overwritten rather than scaled: a
        // child drawn at 0.7 becomes 0.45, then 1 when the button is switched on again.
        if (auto* img = child->GetComponent<engine::UiImage>()) img->color.a = alpha;
        if (auto* txt = child->GetComponent<engine::UiText>()) txt->color.a = alpha;
    }
}

engine::Node* ReuseNode(engine::Node& parent, const engine::Node& tmpl, const engine::Vec3* placeAt) {
    for (int i = 0; i < parent.childCount(); ++i) {
        engine::Node& ch = parent.child(i);
        if (ch.activeSelf() || ch.IsDestroyPending() || ch.name() != tmpl.name()) continue;
        // Placed, unrotated and moved last before it is switched on, so it starts where a new copy would.
        if (placeAt) ch.SetPosition(*placeAt);
        ch.SetLocalRotation(0);
        ch.SetAsLastSibling();
        ch.SetActive(true);
        return &ch;
    }
    return nullptr;
}

engine::Node& NewCopy(engine::Node& parent, const engine::Node& tmpl) {
    engine::Node& copy = engine::Node::Instantiate(tmpl, &parent);
    // ReuseNode compares names, so a copy under another name would not be found again once hidden.
    copy.SetName(tmpl.name());
    return copy;
}

engine::Node& InstanceNode(engine::Node& parent, const engine::Node& tmpl) {
    if (engine::Node* again = ReuseNode(parent, tmpl)) return *again;
    return NewCopy(parent, tmpl);
}

void ShowCoin(const engine::Component*, engine::UiText* txt) {
    if (!txt) {
        engine::Log::Message("null");
        return;
    }
    txt->SetText(std::to_string(GameManager::Instance ? GameManager::Instance->coin : 0));
}

void ShowText(const engine::Component*, engine::UiText* txt, int32_t value, std::string_view prefix) {
    if (txt) txt->SetText(std::string(prefix) + std::to_string(value));
}

int32_t AddSaturated(int32_t counter, int64_t delta) {
    // The sum is made in 64 bits before the clamp: 2147483647 + 5 gives 2147483652, which comes
    // back as 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(counter + delta, INT32_MIN, INT32_MAX));
}

}  // namespace game::Extensions
