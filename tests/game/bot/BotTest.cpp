// The autopilot's choice of where the ship goes: away from what would hit it, under what it should shoot.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "game/bot/Bot.h"

namespace game {
namespace {

using engine::Vec2;

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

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

TEST(BotChoice, AHomingMissileIsOutrunNotSidestepped) {
    Bot::Field f = Calm();
    Bot::Threat missile{{0, -2.6f}, {0, -4.2f}, {0.07f, 0.18f}, Bot::Kind::Shot, 4.2f};
    f.threats.push_back(missile);
    // A straight shot aimed at the ship is dodged by a step aside; the missile turns after the step.
    EXPECT_GT(Bot::Danger(f, {0.9f, -4.6f}), 0);
    const Vec2 to = Bot::ChooseTarget(f);
    EXPECT_FLOAT_EQ(Bot::Danger(f, to), 0);
    EXPECT_GT(Length(to - missile.pos), 2.5f);
}

TEST(BotChoice, OneShotNowOutweighsSeveralThatALaterLookCanAvoid) {
    Bot::Field now = Calm(), later = Calm();
    now.threats.push_back({{0, -3.7f}, {0, -6}, {0.1f, 0.1f}});  // meets the ship within a few frames
    for (float x : {-0.1f, 0.0f, 0.1f}) later.threats.push_back({{x, -0.2f}, {0, -6}, {0.1f, 0.1f}});
    EXPECT_GT(Bot::Danger(now, now.ship), Bot::Danger(later, later.ship));
    // The first meeting, in seconds: the gap between the shapes over the closing speed; none is far off.
    EXPECT_NEAR(Bot::FirstHit(now, now.ship), (0.9f - 0.1f - 0.4f - Bot::kMargin) / 6.0f, 0.03f);
    EXPECT_GT(Bot::FirstHit(Calm(), Calm().ship), 100.0f);
}

TEST(BotChoice, AMissileOnTheFlankIsRunFromNotRunPast) {
    Bot::Field f = Calm();
    f.ship = {-1.0f, -3.0f};
    // Below and to the right of the ship, turning after it, with a second and a half of flight left.
    Bot::Threat missile{{0.4f, -3.8f}, {-3, 3}, {0.07f, 0.18f}, Bot::Kind::Shot, 4.2f, 1.5f};
    f.threats.push_back(missile);
    EXPECT_GT(Bot::Chased(f, {2.5f, -4.6f}), Bot::Chased(f, {-3.0f, -1.2f}));  // past it, or away
    const Vec2 to = Bot::ChooseTarget(f);
    EXPECT_FLOAT_EQ(Bot::Danger(f, to), 0);
    EXPECT_LT(to.x, f.ship.x);  // away from the side it comes from
    // A missile at the end of its flight catches nobody: what is left is its nearness.
    f.threats[0].life = 0;
    EXPECT_LT(Bot::Chased(f, {2.5f, -4.6f}), 0.6f);
}

TEST(BotChoice, ADecisionIsKeptUnlessAnotherIsClearlyBetter) {
    Bot::Field f = Calm();
    f.keep = {-1.0f, -4.6f};
    f.hasKeep = true;
    EXPECT_FLOAT_EQ(Bot::ChooseTarget(f).x, -1.0f);  // nothing calls it elsewhere
    f.threats.push_back({{-1.0f, -3.0f}, {0, -6}, {0.1f, 0.13f}});
    EXPECT_FLOAT_EQ(Bot::Danger(f, Bot::ChooseTarget(f)), 0);  // an egg on the way does
}

TEST(BotChoice, WhileABossPatternFliesTheShipLeavesTheSideWalls) {
    // The boss sits over the right wall and the ship had chosen the corner below it. A missile pins the ship
    // there a little; a boss's fan, whose outer rays reach the wall, draws it out.
    struct Case {
        bool pattern;
        float minX, maxX;
    } cases[] = {{false, 3.0f, 3.1f}, {true, 1.0f, 2.0f}};
    for (const Case& c : cases) {
        Bot::Field f = Calm();
        f.aimX = 3.0f;
        f.hasAim = true;
        f.keep = {Bot::kMaxX, -4.6f};
        f.hasKeep = true;
        f.pinning = true;
        f.pattern = c.pattern;
        f.threats.push_back(
            {{-2.5f, 4.0f}, {0, -3}, {0.1f, 0.1f}, Bot::Kind::Shot, 0, 0, Bot::kPatternMargin});
        const float x = Bot::ChooseTarget(f).x;
        EXPECT_GE(x, c.minX) << c.pattern;
        EXPECT_LE(x, c.maxX) << c.pattern;
    }
}

TEST(BotHits, TheNearestShapeIsWhatHitTheShip) {
    struct Case {
        const char* what;
        Bot::Kind kind;
    };
    const Case cases[] = {
        {"diver", Bot::Kind::Body}, {"aimed shot", Bot::Kind::Shot}, {"egg", Bot::Kind::Drop}};
    for (size_t hit = 0; hit < std::size(cases); ++hit) {
        Bot::Field f = Calm();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Vec2 at = i == hit ? Vec2{0.2f, -4.3f} : Vec2{-2.0f + 1.5f * i, 1.0f};
            f.threats.push_back({at, {0, -3}, {0.2f, 0.2f}, cases[i].kind});
        }
        const Bot::Threat* culprit = Bot::Culprit(f);
        ASSERT_NE(culprit, nullptr) << cases[hit].what;
        EXPECT_EQ(culprit->kind, cases[hit].kind) << cases[hit].what;
    }
    Bot::Field far = Calm();
    far.threats.push_back({{2.5f, 2.0f}, {0, -3}, {0.2f, 0.2f}, Bot::Kind::Shot});
    EXPECT_EQ(Bot::Culprit(far), nullptr);  // nothing was near: the hit is counted without a cause
}

}  // namespace
}  // namespace game
