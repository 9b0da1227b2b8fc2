// Timers by name: once and repeating, cancelling, scaled time, and timers that outlive their node's activity.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/flow/Timers.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

// Starts named timers on a component, runs the frame loop and counts how often their callbacks
// ran. The fixture creates the owning component on first use and holds the counters the callbacks
// raise. Timers advance with the frames on scaled time and belong to the component that started
// them, so names need not be unique across components. Expected counts follow from frames of 1/60
// s, with check points placed between two firings or one frame of slack allowed for rounding.
class TimerOwner : public Behaviour<TimerOwner> {};

class Timers_ : public EngineFixture {
  protected:
    // Creates the node at the first call and returns the same component afterwards, so a test can
    // call it repeatedly and still mean one owner.
    TimerOwner& owner() {
        if (!clock_) clock_ = &Root("Clock").AddComponent<TimerOwner>();
        return *clock_;
    }
    // Frames of 1/60 s until `calls` reaches `target`, or -1 after `limit` frames.
    static int FramesUntil(const int& calls, int target, int limit) {
        // The counter is taken by reference, so what a callback adds during RunFrame is visible
        // here. The count starts at 1: a timer firing in the very first frame gives 1.
        for (int i = 1; i <= limit; ++i) {
            FrameLoop::RunFrame();
            if (calls >= target) return i;
        }
        return -1;
    }
    int calls = 0, other = 0;

  private:
    TimerOwner* clock_ = nullptr;
};

TEST_F(Timers_, OnceFiresOnceAfterItsDelay) {
    owner().Invoke("Fire", 0.5f, [this] { ++calls; });
    EXPECT_TRUE(owner().IsInvoking("Fire"));
    EXPECT_FALSE(owner().IsInvoking("Other"));
    // 0.5 s are 30 frames of 1/60 s; rounding in the summed time may move the firing by one.
    EXPECT_NEAR(FramesUntil(calls, 1, 120), 30, 1);
    EXPECT_FALSE(owner().IsInvoking("Fire"));
    Frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(Timers_, RepeatingFiresAtItsInterval) {
    owner().InvokeEvery("Spawn", 0.1f, 0.2f, [this] { ++calls; });
    Frames(63);  // 1.05 s: at 0.1, 0.3, 0.5, 0.7 and 0.9
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(owner().IsInvoking("Spawn"));
    owner().CancelInvoke("Spawn");
    EXPECT_FALSE(owner().IsInvoking("Spawn"));
    Frames(60);
    EXPECT_EQ(calls, 5);
}

TEST_F(Timers_, CancelByNameLeavesOtherNames) {
    owner().Invoke("A", 0.1f, [this] { ++calls; });
    owner().Invoke("B", 0.1f, [this] { ++other; });
    owner().CancelInvoke("A");
    Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(other, 1);

    // Another component's timer of the same name is its own.
    TimerOwner& second = Root("Second").AddComponent<TimerOwner>();
    owner().Invoke("A", 0.1f, [this] { ++calls; });
    second.Invoke("A", 0.1f, [this] { ++other; });
    // Cancels only this component's "A"; the owner's timer of that name still fires and takes
    // calls to 1.
    second.CancelInvoke("A");
    Frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 1);

    owner().Invoke("A", 0.1f, [this] { ++calls; });
    owner().InvokeEvery("B", 0.1f, 0.1f, [this] { ++calls; });
    // Without a name it drops timers of every name on this component, single and repeating alike.
    owner().CancelInvoke();  // all of them
    Frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(Timers_, StartingATimerCancelsNothing) {
    owner().Invoke("Shot", 0.2f, [this] { ++calls; });
    owner().Invoke("Shot", 0.3f, [this] { ++calls; });
    // Starting under a name in use adds a second timer instead of replacing the first, so code
    // that wants a restart has to cancel before it invokes.
    EXPECT_EQ(Timers::PendingCount(owner(), "Shot"), 2);
    Frames(30);
    EXPECT_EQ(calls, 2);

    owner().Invoke("Shot", 0.2f, [this] { ++calls; });
    owner().Invoke("Shot", 0.3f, [this] { ++calls; });
    owner().CancelInvoke("Shot");  // cancels both
    Frames(30);
    EXPECT_EQ(calls, 2);
}

TEST_F(Timers_, KeepRunningWhileTheNodeIsInactive) {
    owner().InvokeEvery("Tick", 0, 0.25f, [this] { ++calls; });
    owner().node().SetActive(false);
    // 57 frames are 0.95 s, just short of the fifth firing at 1.0 s.
    Frames(57);
    EXPECT_EQ(calls, 4);  // at 0, 0.25, 0.5 and 0.75
}

struct ScaleCase {
    const char* name;
    float scale;
    int frames;  // until a 0.5 s timer fires, -1: never
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class TimerScale : public Timers_, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimerScale, RunsOnScaledTime) {
    Time::SetTimeScale(GetParam().scale);
    owner().Invoke("Later", 0.5f, [this] { ++calls; });
    // The limit of 300 frames is well beyond the slowest row that fires, so -1 means the timer
    // stood still and not that it was late.
    int got = FramesUntil(calls, 1, 300);
    if (GetParam().frames < 0) {
        EXPECT_EQ(got, -1);
    } else {
        EXPECT_NEAR(got, GetParam().frames, 1);
    }
}

// At scale 0.4 the 0.5 s delay takes 0.5 / 0.4 = 1.25 s of real time, which is 75 frames.
INSTANTIATE_TEST_SUITE_P(Scales, TimerScale,
                         ::testing::Values(ScaleCase{"Scale1", 1, 30}, ScaleCase{"Scale04", 0.4f, 75},
                                           ScaleCase{"Scale0", 0, -1}),
                         testing_names::ByName());

TEST_F(Timers_, CancelledFromItsOwnCallback) {
    TimerOwner& c = owner();
    c.InvokeEvery("Once", 0.1f, 0.1f, [this, &c] {
        ++calls;
        // Cancels the timer whose callback is running at this moment, so the timers must bear a
        // removal in the middle of firing.
        c.CancelInvoke("Once");
    });
    // A once timer that starts itself again from its callback goes on.
    c.Invoke("Again", 0.1f, [this, &c] {
        // The timer started here has a plain callback that does not start another, so the counter
        // stops at 2.
        if (++other < 3) c.Invoke("Again", 0.1f, [this] { ++other; });
    });
    Frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 2);
    EXPECT_EQ(Timers::TotalPending(), 0);
}

TEST_F(Timers_, DestroyedComponentsTimersAreGone) {
    owner().InvokeEvery("Tick", 0.05f, 0.05f, [this] { ++calls; });
    owner().node().Destroy();
    // One frame is enough to clear the timers of a destroyed node. The first firing is due only
    // after three frames, so calls must stay 0.
    Frame();
    EXPECT_EQ(Timers::TotalPending(), 0);
    Frames(30);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine::test
