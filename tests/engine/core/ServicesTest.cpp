// The clock and the fixed physics steps, the random generator, the log and the frame loop's systems.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/core/Time.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

using Clock = EngineFixture;

// The totals build on one another: 30 frames of 1/60 s make 0.5 s on both clocks, then 30 frames
// at scale 0.5 add 0.25 s of scaled and 0.5 s of real time, giving 0.75 and 1.0.
TEST_F(Clock, FrameTimesAndCounts) {
    EXPECT_EQ(Time::FrameCount(), 0);
    Frames(30);
    EXPECT_EQ(Time::FrameCount(), 30);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.5, 1e-6);
    EXPECT_NEAR(Time::RealTimeSinceStart(), 0.5, 1e-6);

    Time::SetTimeScale(0.5f);
    Frames(30);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 120);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.75, 1e-6);
    EXPECT_NEAR(Time::RealTimeSinceStart(), 1.0, 1e-6);

    // Scale 0 stops scaled time but not the frame counter, which ends at 30 + 30 + 1 = 61.
    Time::SetTimeScale(0);
    Frame();
    EXPECT_EQ(Time::DeltaTime(), 0);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.75, 1e-6) << "scaled time stands still";
    EXPECT_EQ(Time::FrameCount(), 61) << "frames still run at time scale 0";

    // A negative scale reads back as 0, so the clock cannot run backwards.
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::TimeScale(), 0);
}

TEST_F(Clock, SmoothedFrameTimeFollowsAndStallsAreCapped) {
    // Sixty equal frames let the smoothed value settle at 1/30 s, so the checks after the shorter
    // frame see the effect of that one frame.
    Frames(60, 1.0f / 30);
    EXPECT_NEAR(Time::SmoothDeltaTime(), 1.0f / 30, 1e-4f);
    Frame(1.0f / 60);
    EXPECT_GT(Time::SmoothDeltaTime(), 1.0f / 60) << "one short frame moves it only part of the way";
    EXPECT_LT(Time::SmoothDeltaTime(), 1.0f / 30);
    Frame(2.0f);  // a stall
    // The cap holds for the unscaled delta as well: a 2 s frame is reported as 0.1 s.
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
}

// Counts physics steps seen by components and by frame systems.
struct StepCounter : FrameSystem {
    int steps = 0;
    float lastDt = 0;
    void PhysicsStep(float dt) override {
        ++steps;
        lastDt = dt;
    }
};

struct StepCase {
    const char* name;
    float scale;
    int frames;
    // Expected count is frames / 60 * scale / 0.02: 150 frames at scale 0.4 make 1 s of scaled
    // time, hence 50 steps.
    int steps;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds GetParam() to a fixture that is already a test class; TestWithParam
// would bring in a second ::testing::Test base.
class PhysicsSteps : public Clock, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, FixedStepsOnScaledTime) {
    StepCounter system;
    // The loop works on this local itself, not a copy, so it has to be taken out again before the
    // test returns.
    FrameSystems::Add(system);
    Probe& p = Root("Body").AddComponent<Probe>();
    Time::SetTimeScale(GetParam().scale);
    Frames(GetParam().frames);
    FrameSystems::Remove(system);
    // One step of slack covers rounding in the summed frame times, which can put the last step on
    // either side of the final frame.
    EXPECT_NEAR(p.steps, GetParam().steps, 1);
    // No slack here: components and frame systems must see exactly the same steps.
    EXPECT_EQ(system.steps, p.steps);
    // At scale 0 no step runs, so lastDt would still hold its initial 0.
    if (system.steps > 0) {
        EXPECT_FLOAT_EQ(system.lastDt, Time::FixedDeltaTime());
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PhysicsSteps,
                         ::testing::Values(StepCase{"Scale1", 1, 60, 50}, StepCase{"Scale1Long", 1, 600, 500},
                                           StepCase{"Scale0", 0, 120, 0}, StepCase{"Scale04", 0.4f, 150, 50}),
                         testing_names::ByName());

TEST_F(Clock, StepsFollowTheAccumulatorCadence) {
    Probe& p = Root("Body").AddComponent<Probe>();
    // 1/60 s frames against 0.02 s steps: no step on the first frame, then one on each of the next five.
    std::string pattern;
    // Trace in milliseconds: frame 1 leaves 16.7, too little for a 20 ms step. Frame 2 reaches
    // 33.3, steps and keeps 13.3; the following frames keep 10, 6.7, 3.3 and 0, after which the
    // cycle of six starts over.
    for (int i = 0; i < 12; ++i) {
        int before = p.steps;
        Frame();
        pattern += std::to_string(p.steps - before);
    }
    EXPECT_EQ(pattern, "011111011111");
    // What is left between frames is less than one step, since a whole step would already have
    // been run; it carries over to the next frame.
    EXPECT_GE(FrameLoop::PhysicsAccumulator(), 0);
    EXPECT_LT(FrameLoop::PhysicsAccumulator(), Time::kPhysicsStep);
}

// A system that takes itself out of the loop while a frame runs.
struct QuitsAfterOne : FrameSystem {
    int renders = 0, ends = 0;
    void Render() override {
        ++renders;
        // This runs while the loop is going through its systems, so Remove has to cope with a
        // change to the list in the middle of a pass.
        FrameSystems::Remove(*this);
    }
    void EndFrame() override { ++ends; }
};

TEST_F(Clock, SystemsRunInOrderAndMayLeaveDuringAFrame) {
    struct Ordered : FrameSystem {
        // Both instances append to the same string, so its text shows the order of calls across
        // systems.
        Ordered(int o, std::string& into) : order(o), log(into) {}
        int Order() const override { return order; }
        void BeginFrame() override { log += std::to_string(order); }
        int order;
        std::string& log;
    };
    std::string log;
    // The one with the higher order is added first below, so the result can only come from Order()
    // and not from the order of adding.
    Ordered late(5, log), early(-1, log);
    QuitsAfterOne quits;
    FrameSystems::Add(late);
    FrameSystems::Add(quits);
    FrameSystems::Add(early);
    FrameSystems::Add(early);  // once only
    Frames(2);
    // Each frame writes "-1" and then "5". Had the second Add of the same system counted, "-1"
    // would appear twice per frame.
    EXPECT_EQ(log, "-15-15");
    EXPECT_EQ(quits.renders, 1);
    EXPECT_EQ(quits.ends, 0) << "a removed system gets no more calls, even later in the same frame";
    // These two are locals still in the loop and must leave it before they are destroyed; the
    // third has removed itself in Render.
    FrameSystems::Remove(late);
    FrameSystems::Remove(early);
}

// ---- Random
// ----------------------------------------------------------------------------------------------------

TEST(RandomTest, SameSeedSameSequence) {
    // Seeds first, then draws integers and one float, so both overloads of Range are held to the
    // seed.
    auto draw = [](uint64_t seed) {
        Random::Seed(seed);
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(Random::Range(0, 1000));
        v.push_back(static_cast<int>(Random::Range(0.0f, 1000.0f)));
        return v;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
    Random::Seed(42);
    EXPECT_EQ(Random::CurrentSeed(), 42u);
    // The generator's state is shared through static calls, so the test leaves a fixed seed behind
    // for whatever runs next.
    Random::Seed(1);
}

TEST(RandomTest, RangeEnds) {
    Random::Seed(3);
    std::set<int> exclusive, inclusive;
    // Both start outside the drawn range of -2 to 3, on the wrong side, so the first draw replaces
    // them.
    float lo = 10, hi = -10;
    // With 2000 draws over a width of 5, about 40 fall within 0.1 of each end, enough for the
    // checks on lo and hi below; the fixed seed keeps the outcome repeatable.
    for (int i = 0; i < 2000; ++i) {
        exclusive.insert(Random::Range(0, 3));
        inclusive.insert(Random::RangeInclusive(0, 3));
        float f = Random::Range(-2.0f, 3.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        float v = Random::Value();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
    }
    EXPECT_EQ(exclusive, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(inclusive, (std::set<int>{0, 1, 2, 3}));
    EXPECT_GE(lo, -2);
    EXPECT_LE(hi, 3);
    EXPECT_LT(lo, -1.9f);
    EXPECT_GT(hi, 2.9f);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its start";
    // Reversed bounds count as an empty range and also give the first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::RangeInclusive(4, 4), 4);
    std::set<int> top;
    // An inclusive range ending at INT_MAX cannot be drawn by adding 1 to its end in int, as that
    // would overflow.
    for (int i = 0; i < 100; ++i) top.insert(Random::RangeInclusive(INT_MAX - 1, INT_MAX));
    EXPECT_EQ(top, (std::set<int>{INT_MAX - 1, INT_MAX}));
    // The width of this range, 2^32 - 1, does not fit in an int. The call just has to get through;
    // any int would do as a result.
    int wide = Random::Range(INT_MIN, INT_MAX);
    (void)wide;
    Random::Seed(1);
}

// ---- Log
// -------------------------------------------------------------------------------------------------------

TEST_F(Clock, LogSubscribersGetTextStackAndSeverity) {
    std::vector<LogEntry> got;
    int id = Log::Subscribe([&got](const LogEntry& e) { got.push_back(e); });
    Log::Write(LogType::Exception, "boom", "at Enemy::OnHit");
    Log::Warning("careful");
    Log::Unsubscribe(id);
    // Written after unsubscribing, so the count below must stay at 2.
    Log::Error("unheard");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].condition, "boom");
    EXPECT_EQ(got[0].stackTrace, "at Enemy::OnHit");
    EXPECT_EQ(got[0].type, LogType::Exception);
    EXPECT_EQ(got[1].condition, "careful");
    EXPECT_EQ(got[1].type, LogType::Warning);
    EXPECT_STREQ(Log::TypeName(LogType::Error), "error");
}

TEST_F(Clock, ListenerMayUnsubscribeWhileBeingCalled) {
    int calls = 0;
    // Declared before Subscribe and captured by reference, because the callback needs the id that
    // Subscribe returns only after taking the callback.
    int id = 0;
    id = Log::Subscribe([&calls, &id](const LogEntry&) {
        ++calls;
        Log::Unsubscribe(id);
    });
    // Created after the listener that removes itself, and still expected to get both messages: a
    // removal during delivery must not make the next listener miss its turn.
    LogCapture other;
    Log::Message("one");
    Log::Message("two");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other.entries.size(), 2u);
}

TEST_F(Clock, ACaptureKeepsWhatIsWrittenWhileItLivesFromEveryoneElse) {
    // An ordinary listener, there to show that entries written during a capture do not reach it.
    LogCapture listener;
    {
        Log::Capture outer;
        Log::Error("outer one");
        {
            // Captures nest, and the innermost living one takes the entry: "inner" lands here and
            // not in the outer capture.
            Log::Capture inner;
            Log::Write(LogType::Warning, "inner", "at Dry::Build");
            ASSERT_EQ(inner.entries().size(), 1u);
            EXPECT_EQ(inner.entries()[0].condition, "inner");
            EXPECT_EQ(inner.entries()[0].stackTrace, "at Dry::Build");
            EXPECT_EQ(inner.entries()[0].type, LogType::Warning);
        }
        Log::Error("outer two");
        // Two entries, not three: the outer capture takes over again once the inner one is
        // destroyed, but does not inherit what that one held.
        ASSERT_EQ(outer.entries().size(), 2u);
        EXPECT_EQ(outer.entries()[1].condition, "outer two");
        EXPECT_TRUE(listener.entries.empty());
    }
    Log::Message("heard");
    ASSERT_EQ(listener.entries.size(), 1u);
    EXPECT_EQ(listener.entries[0].condition, "heard");
}

}  // namespace
}  // namespace engine::test
