// Timed sequences that wait for a tween: resumed as it completes, stopped when it is killed or their owner
// goes.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/flow/Sequence.h"
#include "engine/flow/Tween.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

// Runs a sequence that waits for a tween and checks whether its body resumes and whether its
// locals are destroyed. Go starts the tween and hands it to the body, which runs up to its wait at
// once. From there the tween completes, is killed, or loses its owner. Results go through pointers
// into the test fixture, because the component may be gone when they are read. Both pointers have
// to be set before Go, as the body writes through them.
class Mover : public Behaviour<Mover> {
  public:
    int* alive = nullptr;      // the body's locals exist (outlives the component)
    int* resumedAt = nullptr;  // the frame the body got past its wait, -1 before
    float xWhenResumed = 0;
    bool calledBack = false;  // the tween's own OnComplete ran before the sequence resumed
    Tween tween;

    void Go(float duration) {
        // The callback is attached before the sequence starts to wait, and the body checks that it
        // has run first.
        tween = Tweens::MoveX(node(), 2, duration).SetEase(Ease::Linear).OnComplete([this] {
            calledBack = true;
        });
        StartSequence(Body(tween));
    }

  private:
    // Counts living coroutine bodies: up when the body starts, down when its frame is destroyed,
    // whether it ran to the end or was stopped at the wait.
    struct Alive {
        explicit Alive(int* n) : n_(n) { ++*n_; }
        ~Alive() { --*n_; }
        // A copy would lower the count on destruction without having raised it.
        Alive(const Alive&) = delete;
        int* n_;
    };
    Sequence Body(Tween t) {
        Alive a(alive);
        co_await t;
        *resumedAt = static_cast<int>(Time::FrameCount());
        xWhenResumed = node().position().x;
        EXPECT_TRUE(calledBack);
    }
};

class TweenAwaitCase : public EngineFixture {
  protected:
    Mover& Make() {
        Mover& m = Root("Mover").AddComponent<Mover>();
        m.alive = &alive;
        m.resumedAt = &resumedAt;
        return m;
    }
    int alive = 0;
    int resumedAt = -1;
};

TEST_F(TweenAwaitCase, ResumesInTheFrameTheTweenCompletes) {
    Mover& m = Make();
    m.Go(0.5f);
    // Already 1 before any frame has run: starting the sequence runs the body up to its wait.
    EXPECT_EQ(alive, 1);
    int frames = 0;
    // The bound on frames keeps a tween that does not end from hanging the test.
    while (m.tween.IsActive() && frames < 100) {
        EXPECT_EQ(resumedAt, -1) << "not before the tween is over";
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_NE(resumedAt, -1) << "in the frame the tween ends, as its callback would";
    EXPECT_FLOAT_EQ(m.xWhenResumed, 2);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(Sequencer::RunningCount(m), 0);
}

// The ways a wait can end early; of these, only KillCompleting is expected to let the body go on.
enum class End { Kill, KillTheNode, KillCompleting, DestroyOwner, DeactivateOwner };
struct EndCase {
    const char* name;
    End end;
};
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenAwaitEnds : public TweenAwaitCase, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TweenAwaitEnds, EndsTheWaitWithoutResumingIntoWhatWent) {
    Mover& m = Make();
    Node& n = m.node();
    m.Go(1.0f);
    // 10 frames are about 0.17 s of a 1 s tween, so each ending strikes in the middle of the wait.
    Frames(10);
    switch (GetParam().end) {
        case End::Kill:
            m.tween.Kill();
            break;
        case End::KillTheNode:
            Tweens::Kill(n);
            break;
        case End::KillCompleting:
            // The flag makes the tween complete as it is killed, which resumes the body as a
            // normal end would.
            Tweens::Kill(n, true);
            break;
        case End::DestroyOwner:
            n.Destroy();
            break;
        case End::DeactivateOwner:
            n.SetActive(false);
            break;
    }
    // Together with the first 10 frames this is 1.33 s, past the tween's full length. A tween or
    // wait that survived its ending would have resumed the body by now.
    Frames(70);
    EXPECT_EQ(alive, 0) << "the body's locals are gone";
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
    if (GetParam().end == End::KillCompleting)
        EXPECT_NE(resumedAt, -1) << "a tween killed with complete completes";
    else
        EXPECT_EQ(resumedAt, -1);
}

INSTANTIATE_TEST_SUITE_P(Ways, TweenAwaitEnds,
                         ::testing::Values(EndCase{"KilledTween", End::Kill},
                                           EndCase{"KilledNode", End::KillTheNode},
                                           EndCase{"KilledWithComplete", End::KillCompleting},
                                           EndCase{"OwnerDestroyed", End::DestroyOwner},
                                           EndCase{"OwnerDeactivated", End::DeactivateOwner}),
                         testing_names::ByName());

TEST_F(TweenAwaitCase, AwaitingATweenAlreadyOverResumesOrStopsAtOnce) {
    Mover& m = Make();
    Tween done = Tweens::MoveX(m.node(), 1, 0.1f);
    // Killed with completion, so the first tween counts as finished before anything waits for it.
    Tweens::Kill(m.node(), true);
    Tween killed = Tweens::MoveY(m.node(), 1, 0.1f);
    killed.Kill();
    int passed = 0;
    struct Local {
        // A static function captures nothing, so the coroutine depends only on its parameters: the
        // tween is passed by value, and the counter refers to a local that outlives both
        // sequences.
        static Sequence Await(Tween t, int& n) {
            co_await t;
            ++n;
        }
    };
    m.StartSequence(Local::Await(done, passed));
    // Checked without running a frame: waiting for a completed tween does not hold the body up.
    EXPECT_EQ(passed, 1);
    m.StartSequence(Local::Await(killed, passed));
    Frame();
    // Still 1: a tween killed without completing ends the sequence at the wait, and the line after
    // it does not run.
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(Sequencer::TotalRunning(), 0);
}

}  // namespace
}  // namespace engine::test
