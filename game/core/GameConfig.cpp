#include "game/core/GameConfig.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Json.h"
#include "engine/core/Log.h"

namespace game {

namespace {

// The sensible range of every field: a value outside it is a slip (a price of two billion, a damage factor of
// 1e30) and keeps the built-in value instead.
constexpr int32_t kMaxPrice = 1000000000;
constexpr float kMinPowerValue = 0.01f, kMaxPowerValue = 100.0f;
constexpr float kMaxShownValue = 1000000.0f;
constexpr std::size_t kMaxLevels = 100;  // entries of an upgrade table

// A table pair: the values must have between `least` and kMaxLevels entries and the prices at least as many.
// When they do not fit together, both keep their built-in tables (one message, naming the prices).
template <class V>
void CheckPair(engine::JsonFields& f, const char* valuesKey, std::vector<V>& values,
               const std::vector<V>& builtValues, const char* pricesKey, std::vector<int32_t>& prices,
               const std::vector<int32_t>& builtPrices, std::size_t least) {
    if (values.size() < least || values.size() > kMaxLevels) {
        f.Fail(valuesKey, "needs " + std::to_string(least) + ".." + std::to_string(kMaxLevels) +
                              " entries, has " + std::to_string(values.size()));
        values = builtValues;
    }
    if (prices.size() < values.size()) {
        f.Fail(pricesKey, "must be at least as long as " + std::string(valuesKey) + " (" +
                              std::to_string(values.size()) + " entries), has " +
                              std::to_string(prices.size()) + "; both tables keep their built-in values");
        values = builtValues;
        prices = builtPrices;
    }
}

}  // namespace

bool GameConfig::Read(const nlohmann::json& j, GameConfig& out, std::vector<std::string>& problems) {
    if (!j.is_object() || !j.contains("dataGame")) {
        problems.push_back(j.is_object() ? "dataGame: missing"
                                         : "expected an object {\"dataGame\": {...}}, got " +
                                               engine::JsonFields::Describe(j));
        return false;
    }
    engine::JsonFields f(j["dataGame"], "dataGame", problems);
    const DataGame& built = Fallback().dataGame;
    DataGame& d = out.dataGame;
    f.Get("Health", d.Health, 0, 100);
    f.Get("Rocket", d.Rocket, 0, 99);
    f.Get("Bullet", d.Bullet, 1, 12);
    f.Get("Coin", d.Coin, 0, kMaxPrice);
    f.Get("Mana", d.Mana, 0, 999);
    f.Get("pricePower", d.pricePower, 0, kMaxPrice);
    f.Get("valuePower", d.valuePower, kMinPowerValue, kMaxPowerValue);
    f.Get("priceMax", d.priceMax, 0, kMaxPrice);
    f.Get("valueMax", d.valueMax, 0.0f, kMaxShownValue);
    // The first stored power level is 1, so there are at least two; the shop indexes valueMax from 0.
    CheckPair(f, "valuePower", d.valuePower, built.valuePower, "pricePower", d.pricePower, built.pricePower,
              2);
    CheckPair(f, "valueMax", d.valueMax, built.valueMax, "priceMax", d.priceMax, built.priceMax, 1);
    return true;
}

const GameConfig& GameConfig::Fallback() {
    static const GameConfig c = [] {
        GameConfig g;
        g.dataGame = DataGame{1,
                              1,
                              1,
                              0,
                              0,
                              {150, 250, 400, 600, 850, 1150, 1500, 1900, 2400, 3000, 0},
                              {0.8f, 1.0f, 1.15f, 1.3f, 1.45f, 1.6f, 1.8f, 2.0f, 2.25f, 2.5f, 3.0f},
                              {300, 600, 1000, 1500, 2200, 0},
                              {0, 1, 2, 3, 4, 5}};
        return g;
    }();
    return c;
}

bool GameConfig::ReadAsset(const nlohmann::json& j, GameConfig& out, std::string& error) {
    out = Fallback();
    std::vector<std::string> problems;
    if (!Read(j, out, problems)) {
        error = problems.front() + "; the built-in configuration is used";
        return false;
    }
    const auto file = engine::Assets::Resolve("GameConfig", ".json");
    const std::string name = file ? engine::Assets::Display(*file) : std::string("GameConfig.json");
    for (const std::string& p : problems)
        engine::Log::Error(name + ": " + p + "; the built-in value is used, the rest of the file is kept");
    return true;
}

const GameConfig& GameConfig::Load() {
    const GameConfig* c = engine::Assets::Load<GameConfig>("GameConfig", ReadAsset);
    return c ? *c : Fallback();
}

const GameConfig* GameConfig::Reload() {
    // An edit is taken whole or not at all: a running game keeps the record it had rather than mixing the
    // edit with built-in values.
    return engine::Assets::Reload<GameConfig>(
        "GameConfig", [](const nlohmann::json& j, GameConfig& out, std::string& error) {
            out = Fallback();
            std::vector<std::string> problems;
            const bool read = Read(j, out, problems);
            if (read && problems.empty()) return true;
            if (problems.empty()) problems.push_back("no configuration record");
            error = problems.front();
            if (problems.size() > 1) error += " (and " + std::to_string(problems.size() - 1) + " more)";
            error += "; the old configuration stays in use";
            return false;
        });
}

}  // namespace game
