// Timed sequences: the kinds of wait under different time scales, and every way a sequence can be stopped.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/flow/Sequence.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

enum class WaitKind { Scaled, Real, Frame, Until };

// Runs small sequences and records in counters how far they got. StartSequence runs a body at once
// up to its first wait, so a test can see alive change before any frame has passed. The handle in
// last is assigned only after that first part has run.
class Runner : public Behaviour<Runner> {
  public:
    int alive = 0;    // bodies whose locals still exist
    int resumed = 0;  // times a body got past its wait
    int finished = 0;
    bool flag = false;  // what WaitUntil waits for
    SequenceHandle last;

    SequenceHandle Run(WaitKind kind, float seconds) { return last = StartSequence(Once(kind, seconds)); }
    SequenceHandle Forever() { return last = StartSequence(Loop()); }
    // Stops itself after its first wait; the rest of the body must never run.
    SequenceHandle StopsItself(bool byDeactivation) { return last = StartSequence(SelfStop(byDeactivation)); }

  private:
    Sequence Once(WaitKind kind, float seconds) {
        // A local of the coroutine body, so it goes away when the body ends and also when a
        // suspended body is destroyed. This is how alive shows that a stopped sequence was really
        // freed.
        Sentinel s(alive);
        switch (kind) {
            case WaitKind::Scaled:
                co_await Wait(seconds);
                break;
            case WaitKind::Real:
                co_await WaitReal(seconds);
                break;
            case WaitKind::Frame:
                co_await NextFrame();
                break;
            case WaitKind::Until:
                // The condition captures the component and reads flag anew at each check, so a
                // test can change it between frames.
                co_await WaitUntil([this] { return flag; });
                break;
        }
        ++resumed;
        ++finished;
    }
    Sequence Loop() {
        Sentinel s(alive);
        for (;;) {
            co_await NextFrame();
            ++resumed;
        }
    }
    Sequence SelfStop(bool byDeactivation) {
        Sentinel s(alive);
        // This wait is needed before the stop: while the first part of the body runs inside
        // StartSequence, last does not yet hold this sequence's handle.
        co_await NextFrame();
        ++resumed;
        if (byDeactivation)
            node().SetActive(false);
        else
            StopSequence(last);
        // A coroutine can be destroyed only while it is suspended, so after the stop the body
        // still runs on to this wait, and it must not come back from it.
        co_await NextFrame();
        ++finished;  // never reached
    }
};

class Sequences : public EngineFixture {
  protected:
    Runner& MakeRunner() { return Root("Runner").AddComponent<Runner>(); }
    // Frames of 1/60 s until the runner's body got past its wait, or -1 after `limit` frames.
    static int FramesUntilResumed(Runner& r, int limit) {
        // Counts from 1, so a wait that ends in the first frame gives 1. The caller must start
        // with resumed at 0, or the first frame would count as the answer.
        for (int i = 1; i <= limit; ++i) {
            FrameLoop::RunFrame();
            if (r.resumed > 0) return i;
        }
        return -1;
    }
};

// For a scaled wait the expected count is seconds / timeScale * 60: 1 s at scale 0.4 takes 2.5 s,
// or 150 frames. A real wait ignores the scale, so 0.5 s gives 30 frames at any speed.
struct WaitCase {
    const char* name;
    WaitKind kind;
    float seconds;
    float timeScale;
    int frames;  // expected frames until resumed, -1: never
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class SequenceWaits : public Sequences, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SequenceWaits, ResumeAfterTheRightNumberOfFrames) {
    const WaitCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Runner& r = MakeRunner();
    r.Run(c.kind, c.seconds);
    EXPECT_EQ(r.alive, 1);
    EXPECT_EQ(r.resumed, 0) << "a wait never completes inside StartSequence";
    // The limit of 400 is well above the longest expected wait of 150 frames, so -1 here means
    // that the wait is held and not merely slow.
    int got = FramesUntilResumed(r, 400);
    if (c.frames < 0) {
        EXPECT_EQ(got, -1);
        EXPECT_EQ(r.alive, 1);
    } else {
        // One frame either way for the float clock.
        EXPECT_NEAR(got, c.frames, 1) << c.name;
        EXPECT_EQ(r.alive, 0) << "a finished sequence is freed";
        EXPECT_FALSE(Sequencer::IsRunning(r.last));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SequenceWaits,
                         ::testing::Values(WaitCase{"Wait1s", WaitKind::Scaled, 1, 1, 60},
                                           WaitCase{"Wait1sAtHalfSpeed", WaitKind::Scaled, 1, 0.4f, 150},
                                           WaitCase{"WaitHoldsAtScale0", WaitKind::Scaled, 1, 0, -1},
                                           WaitCase{"WaitRealAtScale0", WaitKind::Real, 1, 0, 60},
                                           WaitCase{"WaitRealAtScale04", WaitKind::Real, 0.5f, 0.4f, 30},
                                           WaitCase{"NextFrameAtScale0", WaitKind::Frame, 0, 0, 1},
                                           WaitCase{"NextFrame", WaitKind::Frame, 0, 1, 1}),
                         testing_names::ByName());

TEST_F(Sequences, WaitUntilChecksOncePerFrame) {
    Runner& r = MakeRunner();
    r.flag = true;
    r.Run(WaitKind::Until, 0);
    EXPECT_EQ(r.resumed, 1) << "a condition that already holds does not wait";
    // The first sequence has already ended, so clearing the counter and the flag is enough to
    // start again with a condition that does not hold.
    r.resumed = 0;
    r.flag = false;
    r.Run(WaitKind::Until, 0);
    Frames(5);
    EXPECT_EQ(r.resumed, 0);
    r.flag = true;
    Frame();
    EXPECT_EQ(r.resumed, 1);
    EXPECT_EQ(r.alive, 0);
}

TEST_F(Sequences, StopOneOrAllAndTheyNeverResume) {
    Runner& r = MakeRunner();
    SequenceHandle a = r.Forever();
    SequenceHandle b = r.Forever();
    Frames(2);
    // Two sequences ran for two frames each. After one is stopped, two more frames add only 2,
    // which gives the 6 expected below.
    EXPECT_EQ(r.resumed, 4);
    EXPECT_EQ(Sequencer::RunningCount(r), 2);

    r.StopSequence(a);
    EXPECT_FALSE(a.valid()) << "the handle is cleared";
    EXPECT_EQ(r.alive, 1) << "stopping frees the body at once";
    Frames(2);
    EXPECT_EQ(r.resumed, 6);

    r.StopAllSequences();
    EXPECT_EQ(r.alive, 0);
    EXPECT_FALSE(Sequencer::IsRunning(b));
    r.StopSequence(b);  // stopping a stopped sequence is harmless
    Frames(3);
    EXPECT_EQ(r.resumed, 6);
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
}

TEST_F(Sequences, StopFromInsideTheBody) {
    for (bool byDeactivation : {false, true}) {
        SCOPED_TRACE(byDeactivation ? "by deactivating its node" : "by StopSequence");
        Runner& r = MakeRunner();
        r.StopsItself(byDeactivation);
        Frames(3);
        // The body passed its first wait once and was stopped after it; the three frames gave it
        // time to go wrong.
        EXPECT_EQ(r.resumed, 1);
        EXPECT_EQ(r.finished, 0);
        EXPECT_EQ(r.alive, 0) << "the body's locals are gone";
        EXPECT_FALSE(Sequencer::IsRunning(r.last));
        if (byDeactivation) {
            r.node().SetActive(true);
            Frames(3);
            EXPECT_EQ(r.finished, 0) << "reactivation does not bring it back";
        }
    }
}

TEST_F(Sequences, DeactivationFreesTheBodyAndDestroyToo) {
    Runner& r = MakeRunner();
    r.Run(WaitKind::Frame, 0);  // one that ends by itself first
    Frame();
    r.Run(WaitKind::Scaled, 10);
    r.Forever();
    // The sequence that ended by itself no longer counts, which leaves the 10 s wait and the
    // endless loop. Deactivating the node must free both at once, without a frame in between.
    EXPECT_EQ(r.alive, 2);
    r.node().SetActive(false);
    EXPECT_EQ(r.alive, 0);
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
    r.node().SetActive(true);

    r.Forever();
    r.node().Destroy();
    Frame();
    // Asks the Sequencer and not the runner, which may no longer exist after the frame that
    // follows Destroy.
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
}

TEST_F(Sequences, StartingOnAnInactiveNodeDoesNotStart) {
    LogCapture log;
    Runner& r = MakeRunner();
    r.node().SetActive(false);
    SequenceHandle h = r.Run(WaitKind::Frame, 0);
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(r.alive, 0) << "the body never ran";
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
    EXPECT_EQ(log.Warnings(), 1) << log.Text();
    r.node().SetActive(true);
    Frames(2);
    EXPECT_EQ(r.resumed, 0);
}

// A sequence that starts others from inside its body (the slot table grows under it).
class Spawner : public Behaviour<Spawner> {
  public:
    int done = 0;
    void Go() { StartSequence(Parent()); }

  private:
    Sequence Parent() {
        co_await NextFrame();
        // The parent is itself running while 64 children take slots, so nothing may hold on to an
        // address in the table across these calls.
        for (int i = 0; i < 64; ++i) StartSequence(Child());
        co_await NextFrame();
        ++done;
    }
    Sequence Child() {
        co_await NextFrame();
        co_await Wait(0.05f);
        ++done;
    }
};

// Starts a waiting sequence from inside another one, after others have freed their slots.
class Relay : public Behaviour<Relay> {
  public:
    bool flag = false;
    int relayed = 0;
    void Go() {
        // The starter goes first so that the brief ones take later slots. When they end, the
        // waiter can get a free slot that the current pass has not reached yet, which is the case
        // under test.
        StartSequence(Starter());
        for (int i = 0; i < 3; ++i) StartSequence(Brief());
    }

  private:
    Sequence Starter() {
        co_await NextFrame();
        co_await NextFrame();  // the brief ones are gone by now: their slots are free
        // The flag is still false here, so the check made on starting fails and the waiter has to
        // wait.
        StartSequence(Waiter());
        flag = true;  // holds before the waiter's slot comes up in this same pass
        co_await NextFrame();
    }
    Sequence Brief() { co_await NextFrame(); }
    Sequence Waiter() {
        co_await WaitUntil([this] { return flag; });
        ++relayed;
    }
};

TEST_F(Sequences, AStartedSequenceIsCheckedAgainOnlyOnTheNextFrame) {
    auto& r = Root("R").AddComponent<Relay>();
    r.Go();
    // The waiter starts in the second frame. A result of 1 at this point would mean that it was
    // checked a second time in the pass that started it.
    Frames(2);
    EXPECT_EQ(r.relayed, 0) << "checked at once when started, then once per frame, whatever slot it took";
    Frame();
    EXPECT_EQ(r.relayed, 1);
}

TEST_F(Sequences, SequencesStartedFromASequenceRunToTheEnd) {
    auto& s = Root("S").AddComponent<Spawner>();
    s.Go();
    Frames(10);
    // The 64 children and the parent each add one. A child needs one frame and then 0.05 s, about
    // three frames, so ten frames are enough for all of them.
    EXPECT_EQ(s.done, 65);
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
}

}  // namespace
}  // namespace engine::test
