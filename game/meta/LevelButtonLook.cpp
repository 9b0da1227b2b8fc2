/*
 * Each late frame, picks a level button's picture by whether the marker is its active child, and
 * shows its label only while it is interactable.
 */
#include "game/meta/LevelButtonLook.h"

namespace game {

void LevelButtonLook::OnLateFrame() {
    auto* button = node().GetComponent<engine::UiButton>();
    auto* image = node().GetComponent<engine::UiImage>();
    if (!button || !image) return;
    const bool marked = marker && marker->parent() == &node() && marker->activeSelf();
    const engine::SpriteRef& want = marked ? current : open;
    // An unset sprite leaves the picture as it is.
    if (want && image->sprite != want) image->SetSprite(want);
    if (auto* label = node().GetComponentInChildren<engine::UiText>()) label->enabled = button->interactable;
}

}  // namespace game
