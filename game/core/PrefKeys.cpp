#include "game/core/PrefKeys.h"

namespace game::prefkeys {

int32_t MaxBonusStock(TypeBonus type) {
    return type == TypeBonus::Rocket ? 99 : 12;
}

engine::PrefSchema Schema() {
    engine::PrefSchema s;
    constexpr int32_t kAny = INT32_MAX;
    s.keys[kCoin] = {0, kAny};
    s.keys[kPower] = {0, kAny};  // the upgrade table's length is checked where the table is read
    s.keys[kMaxPower] = {0, kAny};
    // A damaged switch reads as on, its first value.
    s.keys[kSound] = {0, 1, 0};
    s.keys[kMusic] = {0, 1, 0};
    s.keys[kHigh] = {0, kAny};
    // 0 or less would lock every level, the first one included.
    s.keys[kMax] = {1, kAny};
    s.keys[kLevel] = {1, kAny};
    s.keys[kMap] = {0, kAny};
    // The game has always read any value but 0 as bought: a damaged flag keeps the purchase.
    s.keys[kRemoveAds] = {0, 1, 1};
    for (TypeBonus b : kAllBonuses) s.keys[std::string(Name(b))] = {0, MaxBonusStock(b)};
    return s;
}

}  // namespace game::prefkeys
