/*
 * Makes the scene's price list reachable through Instance and reads the bonus prices from their
 * JSON asset. Load() passes Read to the asset store and returns the built-in prices when no asset
 * comes back, so callers get a full table either way.
 */
#include "game/meta/GameData.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"

namespace game {

void GameData::OnCreate() {
    Instance.Set(this);
}

void GameData::OnDestroy() {
    Instance.Clear(this);
}

bool ShopPrices::Read(const nlohmann::json& j, ShopPrices& out, std::string& error) {
    engine::JsonFields top(j, "", error);
    if (!top.Require("prices")) return false;
    const nlohmann::json& prices = j["prices"];
    engine::JsonFields f(prices, "prices", error);  // names the field when it is not an object
    // An unknown name fails the whole read, so a misspelt bonus is reported as it was written.
    if (f.ok())
        for (auto it = prices.begin(); f.ok() && it != prices.end(); ++it)
            if (!TypeBonusFromName(it.key()))
                f.Fail(it.key(), "no such bonus (the names are those of TypeBonus)");
    // Filled apart from out, so a failure part way leaves the caller's prices untouched.
    ShopPrices read;
    for (TypeBonus t : kAllBonuses) {
        if (!f.ok()) break;
        std::string name(Name(t));
        if (!f.Require(name.c_str())) break;
        int32_t& p = read.price[static_cast<size_t>(t)];
        // A price beyond a billion coins is a slip no balance can meet.
        f.Get(name.c_str(), p, 0, 1000000000);
    }
    if (!f.ok()) return false;
    out = read;
    return true;
}

const ShopPrices& ShopPrices::Fallback() {
    static const ShopPrices p = [] {
        ShopPrices s;
        // Ordered by TypeBonus value, because Of() indexes with it: the bonus whose value is 3
        // costs 300.
        s.price = {120, 150, 150, 300, 250, 200, 200, 220, 100};
        return s;
    }();
    return p;
}

const ShopPrices& ShopPrices::Load() {
    const ShopPrices* p = engine::Assets::Load<ShopPrices>("ShopPrices", &ShopPrices::Read);
    return p ? *p : Fallback();
}

}  // namespace game
