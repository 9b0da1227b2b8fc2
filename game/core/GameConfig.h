#pragma once
// The configuration record: start values of a session and the upgrade tables. Loaded from the GameConfig
// asset.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace game {

struct DataGame {
    int32_t Health = 1;               // the ship's health counter at session start
    int32_t Rocket = 0;               // screen bombs at session start
    int32_t Bullet = 1;               // declared start weapon level (sessions always start at 1)
    int32_t Coin = 0;                 // declared start coins (the shell's balance is used instead)
    int32_t Mana = 0;                 // mana at session start
    std::vector<int32_t> pricePower;  // pricePower[p]: coins to go from power level p to p + 1
    std::vector<float> valuePower;    // valuePower[p]: damage multiplier at power level p
    std::vector<int32_t> priceMax;    // priceMax[m]: coins to go from maximum-power level m to m + 1
    std::vector<float> valueMax;      // valueMax[m]: the value shown for maximum-power level m
};

struct GameConfig {
    DataGame dataGame;
    // The tables every reader relies on: pricePower at least as long as valuePower, priceMax at least as long
    // as valueMax, and at least two power levels (the first stored level is 1).
    static bool Read(const nlohmann::json& j, GameConfig& out, std::string& error);
    // Values used when the asset cannot be read, so the game still runs.
    static const GameConfig& Fallback();
    // The asset "GameConfig" (assets/GameConfig.json), or the fallback after one error naming the file and
    // field.
    static const GameConfig& Load();
};

struct GameConfig2 {
    static constexpr float TileDamBulletHang2 = 0.75f;  // damage ratio of some player shots
};

}  // namespace game
