// What the animation state tells its listeners, and when: starts, completions at every loop end, events
// also when one frame runs past several of them, queued and replaced animations, listeners that play or
// leave during a delivery, and time that follows the frame clock.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Time.h"
#include "tests/ReadableNames.h"
#include "tests/engine/anim/AnimFixture.h"

namespace engine::test {
namespace {

// The sample creature: "idle" 1 s (event flap at 0.5), "attack" 0.6 s (windup at 0, shoot at 0.2 and 0.4),
// "blink" 0.5 s (open at 0, close at 0.5).
struct Step {
    // Play and Queue read anim and loop; Advance reads only dt.
    enum Op { Play, Queue, Advance } op;
    const char* anim = "";
    bool loop = false;
    float dt = 0;
};
Step PlayLoop(const char* a) {
    return {Step::Play, a, true};
}
Step PlayOnce(const char* a) {
    return {Step::Play, a, false};
}
Step QueueLoop(const char* a) {
    return {Step::Queue, a, true};
}
Step QueueOnce(const char* a) {
    return {Step::Queue, a, false};
}
Step Advance(float dt) {
    return {Step::Advance, "", false, dt};
}

// One script of steps and what must come of it: the full list of notes in order, then the
// animation that is current and whether it is complete after the last step. The name becomes part
// of the test's name through ByName, so it must be unique and hold only letters, digits and
// underscores.
struct NotesCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> notes;
    const char* current;
    bool complete = false;  // a one-shot holding its end
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const NotesCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimNotes : public AnimFixture, public ::testing::WithParamInterface<NotesCase> {};

// Plays the script on a fresh skeleton and compares only at the end, so a note that is missing,
// doubled or out of order fails the case.
TEST_P(AnimNotes, AreDeliveredInTimelineOrder) {
    const NotesCase& c = GetParam();
    SkeletonAnim& s = Skeleton("anims/Sample");
    Recorder rec;
    s.AddListener(rec);
    for (const Step& st : c.steps) {
        switch (st.op) {
            case Step::Play:
                s.Play(st.anim, st.loop);
                break;
            case Step::Queue:
                s.Queue(st.anim, st.loop);
                break;
            case Step::Advance:
                s.Update(st.dt);
                break;
        }
    }
    EXPECT_EQ(rec.seen, c.notes);
    EXPECT_EQ(s.Current(), c.current);
    EXPECT_EQ(s.IsComplete(), c.complete);
    // The recorder dies with this test body while the skeleton lives on in the fixture, so it has
    // to be taken off first.
    s.RemoveListener(rec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimNotes,
    ::testing::Values(
        NotesCase{"LoopingCompletesAtEveryLoopEnd",
                  {PlayLoop("idle"), Advance(2.6f)},
                  {"start idle", "event idle/flap", "complete idle", "event idle/flap", "complete idle",
                   "event idle/flap"},
                  "idle"},
        NotesCase{"OneShotFiresSkippedEventsThenHolds",
                  {PlayOnce("attack"), Advance(5), Advance(1)},
                  {"start attack", "event attack/windup", "event attack/shoot", "event attack/shoot",
                   "complete attack"},
                  "attack",
                  true},
        NotesCase{"EventsAtTheStartAndTheEndFireOncePerPlay",
                  {PlayLoop("blink"), Advance(0.5f), Advance(0.5f)},
                  {"start blink", "event blink/open", "event blink/close", "complete blink",
                   "event blink/open", "event blink/close", "complete blink"},
                  "blink"},
        NotesCase{"QueuedStartsAtTheEndInTheSameFrame",
                  {PlayOnce("attack"), QueueLoop("idle"), Advance(1.2f)},
                  {"start attack", "event attack/windup", "event attack/shoot", "event attack/shoot",
                   "complete attack", "start idle", "event idle/flap"},
                  "idle"},
        NotesCase{"QueuedAfterALoopWaitsForTheLoopEnd",
                  {PlayLoop("idle"), Advance(0.2f), QueueOnce("blink"), Advance(0.9f)},
                  {"start idle", "event idle/flap", "complete idle", "start blink", "event blink/open"},
                  "blink"},
        NotesCase{"PlayReplacesAtOnceAndDropsTheQueue",
                  {PlayOnce("attack"), QueueLoop("idle"), Advance(0.1f), PlayOnce("blink"), Advance(1)},
                  {"start attack", "event attack/windup", "start blink", "event blink/open",
                   "event blink/close", "complete blink"},
                  "blink",
                  true},
        NotesCase{"QueueWithNothingPlayingPlays",
                  {QueueOnce("attack"), Advance(0.25f)},
                  {"start attack", "event attack/windup", "event attack/shoot"},
                  "attack"},
        NotesCase{"QueueAfterAFinishedOneShotStartsAtOnce",
                  {PlayOnce("attack"), Advance(1), QueueOnce("blink"), Advance(0.1f)},
                  {"start attack", "event attack/windup", "event attack/shoot", "event attack/shoot",
                   "complete attack", "start blink", "event blink/open"},
                  "blink"},
        NotesCase{
            "AFrameOfNoTimeDeliversTheStartOnly", {PlayLoop("idle"), Advance(0)}, {"start idle"}, "idle"},
        NotesCase{"AnUnknownNameChangesNothing",
                  {PlayLoop("idle"), PlayOnce("nope"), QueueOnce("nope"), Advance(0.6f)},
                  {"start idle", "event idle/flap"},
                  "idle"}),
    testing_names::ByName());

// Play only sets the animation going; its start note waits for the next Update. The 0.01 s step is
// far short of flap at 0.5, so the start comes alone.
TEST_F(AnimFixture, NothingIsDeliveredBeforeTheUpdate) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    Recorder rec;
    s.AddListener(rec);
    s.Play("idle", true);
    EXPECT_TRUE(rec.seen.empty());
    s.Update(0.01f);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"start idle"});
    s.RemoveListener(rec);
}

// 1e7 s of a 0.5 s loop would be 20 million loops, so Update has to cap how many it delivers in
// one call. At three notes a loop plus the start, the limits below allow 34 to 666 loops.
TEST_F(AnimFixture, AnEndlessFrameCannotHangTheLoop) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    Recorder rec;
    s.AddListener(rec);
    s.Play("blink", true);
    s.Update(1e7f);
    // A start, then each of a bounded number of loops with its two events and its completion.
    EXPECT_GT(rec.seen.size(), 100u);
    EXPECT_LT(rec.seen.size(), 2000u);
    // The time beyond the cap is dropped: the clock stays inside one loop instead of keeping a
    // remainder to catch up on.
    EXPECT_LT(s.Time(), 0.5f);
    rec.Take();
    // Neither an infinite nor a NaN step may deliver anything. The Take above emptied the list, so
    // whatever is found below came from these two calls.
    s.Update(std::numeric_limits<float>::infinity());
    s.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(rec.seen.empty());
    s.RemoveListener(rec);
}

// A listener that plays the next animation when one completes: the start joins the same delivery.
struct Chainer : Recorder {
    // Must be set before the first completion is delivered, since the callback uses it unchecked.
    SkeletonAnim* skel = nullptr;
    void OnAnimComplete(std::string_view a) override {
        Recorder::OnAnimComplete(a);
        // Runs inside the skeleton's own delivery. The check for "attack" keeps the loop ends of
        // "idle" from starting it again.
        if (a == "attack") skel->Play("idle", true);
    }
};

TEST_F(AnimFixture, AListenerCanPlayFromAComplete) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    Chainer chain;
    chain.skel = &s;
    s.AddListener(chain);
    s.Play("attack", false);
    // The attack ends at 0.6, which leaves 0.6 s. A queued "idle" would use them and reach flap,
    // as in the QueuedStartsAtTheEndInTheSameFrame case; one played from a listener does not.
    s.Update(1.2f);
    EXPECT_EQ(chain.Take(),
              (std::vector<std::string>{"start attack", "event attack/windup", "event attack/shoot",
                                        "event attack/shoot", "complete attack", "start idle"}));
    // Play from a listener starts the animation at that moment: the rest of that frame is not run in it.
    s.Update(0.6f);
    EXPECT_EQ(chain.Take(), std::vector<std::string>{"event idle/flap"});
    s.RemoveListener(chain);
}

// Removes another listener (or itself) at the first notification.
struct Remover : Recorder {
    SkeletonAnim* skel = nullptr;
    AnimListener* victim = nullptr;
    void OnAnimStart(std::string_view a) override {
        Recorder::OnAnimStart(a);
        // The exchange clears the victim before the removal, so each Remover removes at most once.
        if (victim) skel->RemoveListener(*std::exchange(victim, nullptr));
    }
};

// Listeners are told in the order they were added, so the first one takes the second off before
// its turn comes, in the middle of the same start note.
TEST_F(AnimFixture, AListenerRemovedDuringADeliveryGetsNothingMore) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    Remover first, second;
    first.skel = second.skel = &s;
    first.victim = &second;
    second.victim = &second;  // would remove itself, but never hears anything
    s.AddListener(first);
    s.AddListener(second);
    s.AddListener(first);  // a second add is ignored
    s.Play("attack", false);
    // Past the shoot at 0.2 but short of the one at 0.4. Had the repeated add counted, every note
    // would appear twice in the first listener's list.
    s.Update(0.3f);
    EXPECT_EQ(first.Take(),
              (std::vector<std::string>{"start attack", "event attack/windup", "event attack/shoot"}));
    EXPECT_TRUE(second.seen.empty());
    s.RemoveListener(first);
    // The attack is still running at 0.4 of its 0.6 s, so the silence comes from the removal and
    // not from the animation's end.
    s.Update(0.1f);
    EXPECT_TRUE(first.seen.empty());
}

// Covers a skeleton set up through its fields alone: no Load or Play is called here, yet the
// active copy has loaded its asset and is playing.
TEST_F(AnimFixture, RunsOnScaledTimeAndCopiesWithItsTemplate) {
    Node& tmpl = Root("Template");
    tmpl.SetActive(false);
    auto& t = tmpl.AddComponent<SkeletonAnim>();
    t.asset = "anims/Sample";
    t.animation = "idle";
    Node& copy = Node::Instantiate(tmpl, nullptr);
    copy.SetActive(true);
    auto* s = copy.GetComponent<SkeletonAnim>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsLoaded());
    EXPECT_EQ(s->Current(), "idle");
    Recorder rec;
    s->AddListener(rec);
    // Frames of 1/60 s: 45 of them pass flap at 0.5 but not the loop end at 1. The tolerance of
    // 0.02 is a little over one frame.
    Frames(45);  // 0.75 s
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"start idle", "event idle/flap"}));
    EXPECT_NEAR(s->Time(), 0.75f, 0.02f);
    // With the global scale at 0 the frames still run, but the animation's clock must stand still.
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_NEAR(s->Time(), 0.75f, 0.02f);
    Time::SetTimeScale(1);
    // The skeleton's own scale works on top of the global one: 0.75 plus 15 frames at double speed
    // makes 1.25, which is one loop end and 0.25 into the next loop, before its flap.
    s->timeScale = 2;
    Frames(15);  // 0.25 s at double speed
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"complete idle"});
    EXPECT_NEAR(s->Time(), 0.25f, 0.02f);
    EXPECT_EQ(t.Current(), "");  // the inactive template never played
    s->RemoveListener(rec);
}

}  // namespace
}  // namespace engine::test
