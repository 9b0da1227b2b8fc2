// The autopilot's choice of where the ship goes: away from what would hit it, under what it should shoot.
#include <gtest/gtest.h>

#include <cmath>

#include "game/bot/Bot.h"

namespace game {
namespace {

using engine::Vec2;

Bot::Field Calm() {
    Bot::Field f;
    f.ship = {0, -4.6f};
    f.shipHalf = {0.45f, 0.4f};
    return f;
}

TEST(BotChoice, AnEggFallingOntoTheShipIsDodged) {
    Bot::Field f = Calm();
    f.threats.push_back({{0, -2.5f}, {0, -6}, {0.1f, 0.13f}});
    EXPECT_GT(Bot::Danger(f, f.ship), 0);
    const Vec2 to = Bot::ChooseTarget(f);
    EXPECT_FLOAT_EQ(Bot::Danger(f, to), 0);
    EXPECT_GT(std::fabs(to.x), 0.5f);
}

TEST(BotChoice, SoonerHitsWeighMore) {
    Bot::Field near = Calm(), far = Calm();
    near.threats.push_back({{0, -3.8f}, {0, -6}, {0.1f, 0.1f}});
    far.threats.push_back({{0, 0.0f}, {0, -6}, {0.1f, 0.1f}});
    EXPECT_GT(Bot::Danger(near, near.ship), Bot::Danger(far, far.ship));
}

TEST(BotChoice, WithNothingToFearItGoesUnderItsTarget) {
    Bot::Field f = Calm();
    f.aimX = 2.0f;
    f.hasAim = true;
    f.threats.push_back({{2.0f, 3.0f}, {0, 0}, {0.3f, 0.3f}});  // the formation, far above
    EXPECT_NEAR(Bot::ChooseTarget(f).x, 2.0f, 0.25f);
}

TEST(BotChoice, AWeaponPickupDrawsTheShipWhenItIsSafe) {
    Bot::Field f = Calm();
    f.lures.push_back({{-1.0f, -4.4f}, 3.0f});
    EXPECT_LT(Bot::ChooseTarget(f).x, -0.5f);
}

TEST(BotChoice, TargetsStayInsideTheShipsRectangle) {
    Bot::Field f = Calm();
    f.ship = {3.1f, -4.6f};
    f.threats.push_back({{3.1f, -3.0f}, {0, -8}, {0.5f, 0.5f}});
    const Vec2 to = Bot::ChooseTarget(f);
    EXPECT_GE(to.x, Bot::kMinX - 1e-4f);
    EXPECT_LE(to.x, Bot::kMaxX + 1e-4f);
    EXPECT_GE(to.y, Bot::kMinY - 1e-4f);
    EXPECT_LE(to.y, Bot::kMaxY + 1e-4f);
}

}  // namespace
}  // namespace game
