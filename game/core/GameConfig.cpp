#include "game/core/GameConfig.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"

namespace game {

bool GameConfig::Read(const nlohmann::json& j, GameConfig& out, std::string& error) {
    engine::JsonFields top(j, "", error);
    if (!top.Require("dataGame")) return false;
    engine::JsonFields f(j["dataGame"], "dataGame", error);
    DataGame& d = out.dataGame;
    f.Get("Health", d.Health);
    f.Get("Rocket", d.Rocket);
    f.Get("Bullet", d.Bullet);
    f.Get("Coin", d.Coin);
    f.Get("Mana", d.Mana);
    f.Get("pricePower", d.pricePower);
    f.Get("valuePower", d.valuePower);
    f.Get("priceMax", d.priceMax);
    f.Get("valueMax", d.valueMax);
    if (!f.ok()) return false;
    if (d.valuePower.size() < 2)
        f.Fail("valuePower", "needs at least two power levels");
    else if (d.pricePower.size() < d.valuePower.size())
        f.Fail("pricePower", "must be at least as long as valuePower");
    else if (d.priceMax.size() < d.valueMax.size())
        f.Fail("priceMax", "must be at least as long as valueMax");
    else if (d.Health < 0)
        f.Fail("Health", "must not be negative");
    else if (d.Rocket < 0)
        f.Fail("Rocket", "must not be negative");
    else if (d.Mana < 0)
        f.Fail("Mana", "must not be negative");
    for (size_t i = 0; f.ok() && i < d.pricePower.size(); ++i)
        if (d.pricePower[i] < 0)
            f.Fail("pricePower[" + std::to_string(i) + "]", "a price must not be negative");
    for (size_t i = 0; f.ok() && i < d.priceMax.size(); ++i)
        if (d.priceMax[i] < 0) f.Fail("priceMax[" + std::to_string(i) + "]", "a price must not be negative");
    return f.ok();
}

const GameConfig& GameConfig::Fallback() {
    static const GameConfig c = [] {
        GameConfig g;
        g.dataGame = DataGame{1,
                              1,
                              1,
                              0,
                              0,
                              {100, 200, 400, 700, 1100, 1600, 2200, 3000, 4000, 5200, 0},
                              {0.8f, 1.0f, 1.15f, 1.3f, 1.45f, 1.6f, 1.8f, 2.0f, 2.25f, 2.5f, 3.0f},
                              {300, 600, 1000, 1500, 2100, 0},
                              {0, 1, 2, 3, 4, 5}};
        return g;
    }();
    return c;
}

const GameConfig& GameConfig::Load() {
    const GameConfig* c = engine::Assets::Load<GameConfig>("GameConfig", &GameConfig::Read);
    return c ? *c : Fallback();
}

}  // namespace game
