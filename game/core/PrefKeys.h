#pragma once
// Every key the game keeps in the preference store. Values are 32-bit integers; a missing key reads as 0.
#include <cstdint>

#include "engine/prefs/PrefStore.h"
#include "game/core/Types.h"

namespace game::prefkeys {
inline constexpr const char* kCoin = "coin";  // the coin balance
inline constexpr const char* kPower =
    "power";  // power level, index into valuePower / pricePower (1 on a first run)
inline constexpr const char* kMaxPower = "maxpower";  // maximum-power level, index into valueMax / priceMax
inline constexpr const char* kSound = "sound";        // 0 = on, 1 = off
inline constexpr const char* kMusic = "music";        // 0 = on, 1 = off
inline constexpr const char* kHigh = "high";          // the high score
inline constexpr const char* kMax = "max";            // the highest unlocked level, from 1
inline constexpr const char* kLevel = "level";        // the level last chosen on the map
inline constexpr const char* kMap = "map";  // a level-button index, written once by the level loader
inline constexpr const char* kRemoveAds = "RemoveAds";  // 1 = no banner and no interstitials
// The bought bonuses are stored under their TypeBonus names ("Bullet1" ... "Rocket"), see Types.h.

// The most of one bonus the shop sells for a level. A weapon kind has twelve volley levels, so more than
// twelve falling pickups of one kind could not raise it further; every unit bought still falls at level
// start. Rockets are a count on the HUD.
int32_t MaxBonusStock(TypeBonus type);

// The range of every key: what a load repairs when the file holds a value outside it.
engine::PrefSchema Schema();
}  // namespace game::prefkeys
