#pragma once
// The bonus shop's price list: one entry per slot of the shop's item grid, read by each item from its place
// among its siblings. The shipped prices live in the asset "ShopPrices" by bonus name, so a designer can
// retune them without knowing the grid's order.
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "game/core/Types.h"

namespace game {

struct ShopInfor {
    int32_t Price = 0;  // coins for one unit
};

class GameData : public engine::Behaviour<GameData> {
  public:
    std::vector<ShopInfor> ShopInfors;  // entry k: the price of the item at sibling place k

    static inline engine::InstanceSlot<GameData> Instance;

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

// assets/ShopPrices.json: {"prices": {"Bullet1": 120, ...}} with one whole, non-negative price per TypeBonus.
struct ShopPrices {
    std::array<int32_t, std::size(kAllBonuses)> price{};
    int32_t Of(TypeBonus t) const { return price[static_cast<size_t>(t)]; }

    static bool Read(const nlohmann::json& j, ShopPrices& out, std::string& error);
    // Values the shop falls back on when the asset cannot be read.
    static const ShopPrices& Fallback();
    // The asset, or the fallback after one error naming the file and the field.
    static const ShopPrices& Load();
};

}  // namespace game
