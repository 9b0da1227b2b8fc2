// Tweens: loops of every kind, time bases, delay, speed, paths, callbacks, killing, and the eases.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

// Checks tweens by running simulated frames and comparing node transforms, captured variables and
// tween handles with values worked out by hand. The fixture tests start a tween through a factory
// on Tweens, chain settings onto the returned handle, advance time with Frame or Frames, then read
// the result. A default frame is 1/60 s, so 30 frames make half a second, and several tests run
// one frame past the end to absorb rounding. Callbacks count into the fixture's counters. The last
// test needs no engine fixture and evaluates the ease curves directly.
class Tweens_ : public EngineFixture {
  protected:
    // Callbacks raise these through a captured this. GoogleTest builds a new fixture object for
    // each test, so both start at zero every time.
    int completes = 0, steps = 0;
    Node& N(const char* name = "N") { return Root(name); }
};

// Slack for values read while time adds up in floating point. It is far below one frame of a
// linear 1 unit per second move (about 0.0167), so a tween that is a frame early or late still
// fails.
constexpr float kTol = 2e-3f;

TEST_F(Tweens_, ClickBounceYoyoComesBackOnceAndCompletesOnce) {
    Node& button = N("Button");
    Tween t =
        Tweens::Scale(button, 1.1f, 0.1f).SetLoops(2, LoopType::Yoyo).OnComplete([this] { ++completes; });
    // Three of the six frames give progress 0.5, and the ease-out makes that 1 - 0.5 * 0.5 = 0.75,
    // so the scale is 1 + 0.1 * 0.75 = 1.075.
    Frames(3);  // halfway up, with the default quadratic ease-out
    EXPECT_NEAR(button.localScale().x, 1.075f, kTol);
    Frames(3);
    EXPECT_NEAR(button.localScale().x, 1.1f, kTol);
    Frames(6);
    EXPECT_NEAR(button.localScale().x, 1.0f, kTol);
    Frame();
    EXPECT_EQ(button.localScale(), (Vec3{1, 1, 1})) << "ends exactly where it started";
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(button));
    // The way up and the way back count as one loop each, and the handle still answers after the
    // tween has ended.
    EXPECT_EQ(t.CompletedLoops(), 2);
    Frames(30);
    EXPECT_EQ(completes, 1);
}

// An incremental loop starts where the previous one ended. The angle is not wrapped at 360: 210
// frames are 3.5 s, and 3.5 * 180 = 630.
TEST_F(Tweens_, IncrementalLoopsKeepGrowing) {
    Node& wheel = N("Wheel");
    Tweens::Rotate(wheel, 180, 1).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
    Frames(90);
    EXPECT_NEAR(wheel.localRotation(), 270, 0.5f);
    Frames(120);
    EXPECT_NEAR(wheel.localRotation(), 630, 0.5f);

    Node& belt = N("Belt");
    belt.SetLocalPosition({1, 0, 0});
    // The target 2 is absolute, so the first loop covers 1 to 2. That difference of +1 is what
    // repeats, giving 2, 3 and 4.
    Tweens::LocalMoveX(belt, 2, 0.5f).SetLoops(3, LoopType::Incremental).SetEase(Ease::Linear);
    Frames(100);
    EXPECT_NEAR(belt.localPosition().x, 4, kTol) << "three steps of +1";
}

TEST_F(Tweens_, EndlessRestartLoops) {
    Node& n = N();
    // A loop count of -1 means no end. After 150 frames (2.5 s) two loops are done and the third
    // is halfway, hence x = 0.5.
    Tween t = Tweens::LocalMoveX(n, 1, 1).SetLoops(-1).SetEase(Ease::Linear);
    Frames(150);
    EXPECT_NEAR(n.localPosition().x, 0.5f, kTol);
    EXPECT_EQ(t.CompletedLoops(), 2);
    Frames(600);
    EXPECT_TRUE(t.IsActive());
}

TEST_F(Tweens_, RealTimeTweensRunAtTimeScaleZeroAndScaledOnesHold) {
    Node& menu = N("Menu");
    Node& ship = N("Ship");
    Tween real = Tweens::LocalMoveX(menu, 1, 0.5f).SetRealTime().OnComplete([this] { ++completes; });
    Tween scaled = Tweens::LocalMoveX(ship, 1, 0.5f);
    // Set after both tweens exist, so the scale has to be applied while they run and not when they
    // are made.
    Time::SetTimeScale(0);
    Frames(40);
    EXPECT_FLOAT_EQ(menu.localPosition().x, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(ship.localPosition().x, 0);
    EXPECT_TRUE(scaled.IsActive());
    Time::SetTimeScale(0.5f);
    Frames(30);  // 0.25 s of scaled time: halfway
    // Progress is 0.25 / 0.5 = 0.5, which the default ease-out turns into 0.75. Had the frames at
    // scale 0 counted, the ship would already be at 1.
    EXPECT_NEAR(ship.localPosition().x, 0.75f, kTol);
}

TEST_F(Tweens_, DelayWaitsAndTheStartValueIsReadAfterIt) {
    Node& n = N();
    Tweens::LocalMoveX(n, 1, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_FLOAT_EQ(n.localPosition().x, 0);
    n.SetLocalPosition({0.5f, 0, 0});  // moved by someone else during the delay
    Frames(45);                        // 1 s in: halfway through the tween
    // The tween runs from 0.5 to 1, so its middle is 0.75. A start value read at creation would
    // give 0.5 here.
    EXPECT_NEAR(n.localPosition().x, 0.75f, kTol);
    Frames(31);
    EXPECT_FLOAT_EQ(n.localPosition().x, 1);
}

TEST_F(Tweens_, SpeedBasedDurationComesFromTheDistance) {
    Node& n = N();
    // With SetSpeedBased the last argument is units per second, not seconds. The distance is 5 (a
    // 3-4-5 triangle) at speed 5, so the duration is 1 s. It is read after a frame has run, once
    // the tween has its start value.
    Tween t = Tweens::Move(n, {3, 4, 0}, 5).SetSpeedBased().SetEase(Ease::Linear);
    Frame();
    EXPECT_NEAR(t.Duration(), 1, 1e-5f);
    Frames(29);
    EXPECT_NEAR(n.position().x, 1.5f, kTol);
    EXPECT_NEAR(n.position().y, 2, kTol);
    Frames(31);
    EXPECT_EQ(n.position(), (Vec3{3, 4, 0}));

    Tween r = Tweens::Rotate(n, 90, 180).SetSpeedBased();  // degrees per second
    Frame();
    EXPECT_NEAR(r.Duration(), 0.5f, 1e-5f);
}

TEST_F(Tweens_, PathRunsAtConstantSpeedThroughItsPoints) {
    Node& n = N();
    // The node's own position is the start of the path: 3 units along x, then 4 up, 7 in all over
    // 7 s. Progress goes by length and not by point, so the longer leg takes longer.
    Tween t = Tweens::Path(n, {{3, 0, 0}, {3, 4, 0}}, 7).SetEase(Ease::Linear);
    Frames(90);  // 1.5 units along
    EXPECT_NEAR(n.position().x, 1.5f, kTol);
    EXPECT_NEAR(n.position().y, 0, kTol);
    Frames(210);  // 5 units along: 2 up the second leg
    EXPECT_NEAR(n.position().x, 3, kTol);
    EXPECT_NEAR(n.position().y, 2, kTol);
    Frames(121);
    EXPECT_EQ(n.position(), (Vec3{3, 4, 0}));
    EXPECT_FALSE(t.IsActive());

    // Speed based and local, under a moved parent.
    Node& parent = N("Parent");
    parent.SetLocalPosition({10, 0, 0});
    Node& kid = parent.CreateChild("Kid");
    Tween s = Tweens::LocalPath(kid, {{0, 2, 0}, {2, 2, 0}}, 2).SetSpeedBased().SetEase(Ease::Linear);
    Frame();
    EXPECT_NEAR(s.Duration(), 2, 1e-5f);
    Frames(89);
    // The path is 2 up and 2 across, 4 units at speed 2. After 1.5 s the kid has covered 3 units,
    // which puts it 1 along the second leg.
    EXPECT_NEAR(kid.localPosition().x, 1, kTol);
    EXPECT_NEAR(kid.localPosition().y, 2, kTol);
    // The points are in the parent's space, so the parent's 10 is added to the local 1.
    EXPECT_NEAR(kid.position().x, 11, kTol);
}

TEST_F(Tweens_, KilledTweensNeverCallBack) {
    Node& n = N();
    Tween a = Tweens::Scale(n, 2, 0.5f).OnComplete([this] { ++completes; });
    Tweens::LocalMoveY(n, 3, 0.5f).SetLoops(4).OnStepComplete([this] { ++steps; });
    // Five frames are about 0.08 s, well inside the first 0.5 s loop, so no step callback is due
    // before the kill.
    Frames(5);
    Vec3 scale = n.localScale();
    EXPECT_TRUE(Tweens::IsTweening(n));
    // Kill returns how many tweens it ended on the node, here the scale and the move.
    EXPECT_EQ(Tweens::Kill(n), 2);
    EXPECT_FALSE(Tweens::IsTweening(n));
    EXPECT_FALSE(a.IsActive());
    Frames(120);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(steps, 0);
    // A plain kill leaves the value where the last frame put it, neither restored nor finished.
    EXPECT_EQ(n.localScale(), scale);

    // Killing with completion jumps to the end and calls back.
    Tweens::Scale(n, 3, 0.5f).OnComplete([this] { ++completes; });
    EXPECT_EQ(Tweens::Kill(n, true), 1);
    EXPECT_EQ(n.localScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(completes, 1);
}

TEST_F(Tweens_, ADestroyedNodesTweensDie) {
    Node& n = N();
    float value = 0;
    Tween move = Tweens::LocalMoveX(n, 5, 1).OnComplete([this] { ++completes; });
    // A setter tween has no node of its own. SetTarget ties it to one, so that it ends with that
    // node as the move does.
    Tween fade = Tweens::Float([&value] { return value; }, [&value](float v) { value = v; }, 1, 1)
                     .SetTarget(&n)
                     .OnComplete([this] { ++completes; });
    Frames(5);
    n.Destroy();
    Frame();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Frames(90);
    EXPECT_EQ(completes, 0);
}

TEST_F(Tweens_, ASetterTweenBelongsToItsLatestTarget) {
    Node& a = N("A");
    Node& b = N("B");
    // SetTarget replaces the earlier target and does not add a second one, so killing or
    // destroying the first node must leave the tween alone.
    Tween t = Tweens::Float([] { return 0.0f; }, [](float) {}, 1, 5).SetTarget(&a);
    t.SetTarget(&b);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    EXPECT_EQ(Tweens::Kill(a), 0);
    a.Destroy();
    Frame();
    EXPECT_TRUE(t.IsActive());
    b.Destroy();
    Frame();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens_, DeactivationDoesNotStopATween) {
    Node& n = N();
    Tweens::LocalMoveX(n, 1, 0.5f).OnComplete([this] { ++completes; });
    n.SetActive(false);
    Frames(40);
    EXPECT_FLOAT_EQ(n.localPosition().x, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(Tweens_, StepCompleteOncePerLoopThenCompleteOnce) {
    Node& n = N();
    std::string order;
    Tweens::LocalMoveX(n, 1, 0.1f)
        .SetLoops(3)
        .OnStepComplete([this, &order] {
            ++steps;
            order += "s";
        })
        .OnComplete([this, &order] {
            ++completes;
            order += "c";
        });
    Frames(40);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    // The last loop reports its step before the tween reports completion.
    EXPECT_EQ(order, "sssc");
    EXPECT_FLOAT_EQ(n.localPosition().x, 1);
}

TEST_F(Tweens_, PauseHoldsAndPlayGoesOn) {
    Node& n = N();
    Tween t = Tweens::LocalMoveX(n, 1, 1).SetEase(Ease::Linear);
    Frames(30);
    t.Pause();
    float x = n.localPosition().x;
    EXPECT_NEAR(x, 0.5f, kTol);
    Frames(60);
    EXPECT_FLOAT_EQ(n.localPosition().x, x);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frames(31);
    // Half a second was left at the pause, so 31 frames finish it. The paused second does not
    // count as progress.
    EXPECT_FLOAT_EQ(n.localPosition().x, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens_, FloatAndVectorTweensUseTheirSetters) {
    float f = 2;
    Vec2 v{0, 0};
    Tweens::Float([&f] { return f; }, [&f](float x) { f = x; }, 4, 1).SetEase(Ease::Linear);
    Tweens::Vector2([&v] { return v; }, [&v](Vec2 x) { v = x; }, {2, -2}, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(f, 3, kTol);
    EXPECT_NEAR(v.x, 1, kTol);
    EXPECT_NEAR(v.y, -1, kTol);
    Frames(31);
    EXPECT_FLOAT_EQ(f, 4);
    Tweens::Reset();  // the setters hold locals of this body
}

TEST_F(Tweens_, DefaultEaseIsQuadraticOut) {
    Node& n = N();
    Tweens::LocalMoveX(n, 1, 1);
    Frames(30);
    EXPECT_NEAR(n.localPosition().x, 0.75f, kTol);
}

TEST(Eases, EndsAndMiddles) {
    // Relies on the Ease values being consecutive from Linear to InOutBounce. An ease placed
    // outside that range would escape this check.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5f) << "ease " << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5f) << "ease " << e;
    }
    struct Case {
        Ease ease;
        float half;
    };
    // Values at the midpoint tell the curves apart. InSine gives 1 - cos(45 degrees) = 0.2929, and
    // InBounce mirrors OutBounce: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},    {Ease::InSine, 0.29289322f}, {Ease::OutSine, 0.70710678f},
        {Ease::InOutSine, 0.5f},     {Ease::InOutExpo, 0.5f},     {Ease::OutBounce, 0.765625f},
        {Ease::InBounce, 0.234375f}, {Ease::InOutBounce, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f) << "ease " << static_cast<int>(c.ease);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0) << "backs overshoot";
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);
    // Without the clamp the formula 1 - (1 - t)^2 would give 0 at t = 2.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 2), 1) << "clamped";
}

}  // namespace
}  // namespace engine::test
