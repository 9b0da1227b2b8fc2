// The autopilot's choice of where the ship goes: away from what would hit it, under what it should shoot.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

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

// A boss's arm sweeps right towards the wall: a column of shots from below the floor to above the ship's
// rectangle, with one gap; the ship is low, ahead of it. It can run on to the wall, where the arm catches it,
// or let the arm pass it by through the gap.
Bot::Field ArmSweepingRight(bool gap) {
    Bot::Field f = Calm();
    f.ship = {2.4f, -4.6f};
    f.pattern = true;
    for (float y = -5.3f; y < -0.4f; y += 0.2f) {
        if (gap && y > -4.3f && y < -2.9f) continue;  // the gap, from -4.4 to -2.8
        f.threats.push_back({{0.6f, y}, {2.5f, 0}, {0.1f, 0.1f}, Bot::Kind::Shot, 0, 0, Bot::kPatternMargin});
    }
    return f;
}

TEST(BotRoom, AnArmSweepingToTheWallIsCrossedThroughItsGap) {
    Bot::Field f = ArmSweepingRight(true);
    float alive = 0;
    EXPECT_GT(Bot::Room(f, {2.4f, -3.6f}, &alive), 0.95f);
    EXPECT_FLOAT_EQ(alive, 1.2f);
    // Frame by frame, the finger going where the bot chooses: the arm never touches the ship, which ends up
    // behind it.
    constexpr float dt = 1.0f / 60;
    for (int frame = 0; frame < 120; ++frame) {
        const Vec2 to = Bot::ChooseTarget(f);
        f.keep = to;
        f.hasKeep = true;
        Vec2 step = to - f.ship;
        if (const float len = Length(step); len > Bot::kFingerSpeed * dt)
            step = step * (Bot::kFingerSpeed * dt / len);
        f.ship = f.ship + step;
        for (Bot::Threat& th : f.threats) {
            th.pos = th.pos + th.vel * dt;
            ASSERT_FALSE(std::fabs(th.pos.x - f.ship.x) < th.half.x + f.shipHalf.x &&
                         std::fabs(th.pos.y - f.ship.y) < th.half.y + f.shipHalf.y)
                << "frame " << frame << " ship " << f.ship.x << " " << f.ship.y;
        }
    }
    EXPECT_LT(f.ship.x, f.threats[0].pos.x);
    // Without the gap the arm leaves no way out: the room runs out before the look ends.
    const Bot::Field closed = ArmSweepingRight(false);
    EXPECT_LT(Bot::Room(closed, Bot::ChooseTarget(closed), &alive), 0.8f);
    EXPECT_LT(alive, 1.0f);
}

TEST(BotRoom, NothingNearLeavesAllTheRoom) {
    Bot::Field f = Calm();
    f.pattern = true;
    f.threats.push_back({{0, 5.0f}, {0, -2.5f}, {0.1f, 0.1f}, Bot::Kind::Shot, 0, 0, Bot::kPatternMargin});
    float alive = 0;
    EXPECT_FLOAT_EQ(Bot::Room(f, f.ship, &alive), 1.0f);
    EXPECT_FLOAT_EQ(alive, 1.2f);
}

TEST(BotRoom, APatternShotIsTestedAgainstTheHullsBands) {
    // The ship's outline: wide wings low, a narrow nose on top (the shape of the shipped hull).
    const std::vector<Bot::Band> hull = {{-0.4f, -0.19f, -0.42f, 0.42f},
                                         {-0.19f, 0.03f, -0.41f, 0.41f},
                                         {0.03f, 0.24f, -0.31f, 0.31f},
                                         {0.24f, 0.45f, -0.16f, 0.16f}};
    const Bot::Threat shot{{0, 0}, {}, {0.1f, 0.1f}, Bot::Kind::Shot, 0, 0, Bot::kPatternMargin};
    struct Case {
        const char* what;
        Vec2 at;       // from the ship's centre
        bool pattern;  // a boss's pattern flies
        bool touches;
    } cases[] = {
        {"beside the nose", {0.45f, 0.42f}, true, false},
        {"beside the nose, no pattern (the box)", {0.45f, 0.42f}, false, true},
        {"beside the wings", {0.5f, -0.3f}, true, true},
        {"clear of the wings", {0.62f, -0.3f}, true, false},
        {"above the nose", {0.0f, 0.58f}, true, true},
    };
    for (const Case& c : cases) {
        Bot::Field f = Calm();
        f.ship = {0, 0};
        f.shipHalf = {0.42f, 0.45f};
        f.hull = hull;
        f.pattern = c.pattern;
        EXPECT_EQ(Bot::Touches(f, shot, c.at, f.ship), c.touches) << c.what;
    }
}

TEST(BotRoom, ASpeedingShotIsFollowedAlongItsHeading) {
    struct Case {
        float speed, accel, t, expected;  // distance flown
    } cases[] = {{2, 0, 1, 2}, {2, 1, 1, 2.5f}, {1, -2, 1, 0.25f}, {3, 0.8f, 0.5f, 1.6f}};
    for (const Case& c : cases) {
        const Bot::Threat th{{1, 1}, {0, -c.speed}, {0.1f, 0.1f}, Bot::Kind::Shot, 0, 0, 0, c.accel};
        const Vec2 at = th.At(c.t);
        EXPECT_NEAR(at.x, 1.0f, 1e-5f);
        EXPECT_NEAR(1.0f - at.y, c.expected, 1e-4f) << c.speed << " " << c.accel;
    }
}

}  // namespace
}  // namespace game
