#pragma once
// Helpers every screen and most game objects use: the button press animation, showing and hiding panels
// together with the global time scale, label helpers, hiding an object for reuse and reusing hidden children
// by name.
#include <functional>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Node.h"
#include "engine/ui/Ui.h"

namespace game::Extensions {

// The click sound, then the button grows to 1.1 and back in 0.2 s on real time (so it also runs while the
// game is frozen), then `callback`. Every press starts its own animation and callback.
void Click(engine::UiButton& target, std::function<void()> callback);

// Sets the channel's volume, then plays it unless the stored sound switch is off ("sound" = 1).
void PlayAudio(engine::AudioChannel& target, float volume);

// Sets the global time scale, then activates the component's node.
void Show(engine::Component& script, float timeScale);
// Sets the global time scale to 1, then deactivates the component's node.
void Hide(engine::Component& script);

// Deactivates the node and moves it to the first place among its siblings: hidden objects gather at the
// front.
void HideObject(engine::Node& trn);

// Turns a button on or off so that it looks it: the renderer greys the button's own picture, and the icons
// and labels on it fade with it (a bright icon on a grey plate still reads as a live button).
void SetInteractable(engine::UiButton& button, bool on);
inline constexpr float kDisabledContentAlpha = 0.45f;

// The first inactive child of `parent` with the template's name (not one being destroyed), placed at the
// world position `placeAt` when given, unrotated, moved to the last place and activated; nullptr when there
// is none.
engine::Node* ReuseNode(engine::Node& parent, const engine::Node& tmpl,
                        const engine::Vec3* placeAt = nullptr);
// A new copy of the template under `parent`, with the template's name.
engine::Node& NewCopy(engine::Node& parent, const engine::Node& tmpl);
// ReuseNode's copy, else NewCopy's (InstanceItem returns the copy's T).
engine::Node& InstanceNode(engine::Node& parent, const engine::Node& tmpl);
template <class T>
T& InstanceItem(engine::Node& parent, const T& tmpl) {
    return *InstanceNode(parent, tmpl.node()).template GetComponent<T>();
}

// The shell's coin balance in decimal; a missing label logs "null".
void ShowCoin(const engine::Component* script, engine::UiText* txt);
// txt = prefix + value. It only displays: the counter's own rule writes the value first.
void ShowText(const engine::Component* script, engine::UiText* txt, int32_t value,
              std::string_view prefix = "");
// counter + delta, saturating instead of wrapping: a counter at its top (a configured or stored 2147483647)
// stays there.
int32_t AddSaturated(int32_t counter, int64_t delta);

}  // namespace game::Extensions
