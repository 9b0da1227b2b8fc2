#pragma once
// Small builders for laying out screens on the 720x1280 canvas. Positions are canvas units relative to the
// parent's pivot (a full-screen panel's centre is the middle of the screen; +y is up).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiFocus.h"

namespace game::ui {

// "ui/logo" -> the sprite at sprites/ui/logo.svg
engine::SpriteRef Sprite(std::string_view name);

inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kGold{1.0f, 0.84f, 0.25f, 1};
inline constexpr engine::Color kInk{0.07f, 0.09f, 0.2f, 1};
inline constexpr engine::Color kSky{0.62f, 0.85f, 1.0f, 1};
inline constexpr engine::Color kMuted{0.78f, 0.82f, 0.95f, 1};
inline constexpr engine::Vec2 kButtonSize{360, 110};  // the common button plate
// The test ads' banner: a strip this tall along the bottom edge of every menu screen that shows it.
inline constexpr float kBannerHeight = 72;

// A node with a rect of `size`.
engine::Node& Rect(engine::Node& parent, std::string name, engine::Vec2 pos, engine::Vec2 size);
// A full-screen panel node (720x1280), optionally dimming what lies behind it.
engine::Node& Panel(engine::Node& parent, std::string name, bool dim = false);
// An image; a zero size takes the sprite's native size.
engine::UiImage& Image(engine::Node& parent, std::string name, std::string_view sprite, engine::Vec2 pos,
                       engine::Vec2 size = {});
engine::UiImage& SolidImage(engine::Node& parent, std::string name, engine::Color color, engine::Vec2 pos,
                            engine::Vec2 size);
engine::UiText& Text(engine::Node& parent, std::string name, std::string text, engine::Vec2 pos,
                     engine::Vec2 size, float fontSize, engine::Color color = kWhite,
                     engine::TextAlign align = engine::TextAlign::Center);
// A button with a picture and an optional label (a child node "Label"). The node is named `name`: the
// scenario driver and the state dump find buttons by it. A zero size takes the picture's; without a usable
// picture the button is a plain plate of kButtonSize, pressable all the same.
engine::UiButton& Button(engine::Node& parent, std::string name, std::string_view sprite, std::string label,
                         engine::Vec2 pos, engine::Vec2 size = {}, float fontSize = 44);

// Every kit button can be walked with the keys and a gamepad; this is its mark (to name the screen's back
// button or its first one).
engine::UiFocusable& Focus(engine::UiButton& b);
// The play HUD's buttons are for the finger only: in play the walking keys steer the ship.
void FingerOnly(engine::UiButton& b);

}  // namespace game::ui
