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
    // Reads the record over `out` field by field (start from Fallback()): a field of the wrong kind or
    // outside its sensible range keeps the value `out` had and adds one line naming it to `problems`; the
    // rest is still read. Afterwards the tables every reader relies on hold: valuePower has at least two
    // entries, valueMax at least one, and each price table is at least as long as its value table. Returns
    // false only when there is no record at all.
    static bool Read(const nlohmann::json& j, GameConfig& out, std::vector<std::string>& problems);
    // The values shipped in assets/GameConfig.json, for a field (or a file) that cannot be read.
    static const GameConfig& Fallback();
    // The asset "GameConfig" (assets/GameConfig.json): one message per bad field, naming the file and the
    // field, which keeps its built-in value while the rest of the file is used.
    static const GameConfig& Load();
    // The asset read again after an edit on disk: the new record (the old one stays alive for whoever holds
    // it), or nullptr after one message naming the file and the first bad field, the old record staying in
    // use.
    static const GameConfig* Reload();

  private:
    static bool ReadAsset(const nlohmann::json& j, GameConfig& out, std::string& error);
};

struct GameConfig2 {
    static constexpr float TileDamBulletHang2 = 0.75f;  // damage ratio of some player shots
};

}  // namespace game
