// The template pool and the per-frame subscription.
#include <gtest/gtest.h>

#include "engine/extras/FrameEvents.h"
#include "engine/extras/TemplatePool.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/core/Probe.h"

namespace engine::test {
namespace {

// Checks that a pool hands out, takes back and recycles copies of a template, and that per-frame
// callbacks start and stop on the right frame. The fixture keeps both templates under a
// switched-off root, so their own components stay uncreated, and puts the pool on a separate
// active root, where the copies come to life. The tests compare addresses to tell a reused
// instance from a new one, and read the probe's counters to see how often it was created or
// switched.
class Pool : public EngineFixture {
  protected:
    Pool() {
        Node& store = Root("Templates");
        store.SetActive(false);
        bullet = &store.CreateChild("Bullet");
        bullet->AddComponent<Probe>("bullet");
        coin = &store.CreateChild("Coin");
        pool = &Root("Pool").AddComponent<TemplatePool>();
    }
    Node* bullet;
    Node* coin;
    TemplatePool* pool;
};

TEST_F(Pool, SpawnReusesAnInactiveInstanceElseCreates) {
    Node& a = pool->Spawn(*bullet, {1, 2, 0});
    EXPECT_EQ(a.parent(), &pool->node());
    EXPECT_EQ(a.name(), "Bullet");
    EXPECT_TRUE(a.activeInHierarchy());
    EXPECT_EQ(a.position(), (Vec3{1, 2, 0}));
    auto* probe = a.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->created, 1);
    EXPECT_TRUE(pool->IsSpawned(a));

    Node& b = pool->Spawn(*bullet);
    EXPECT_NE(&a, &b) << "a live instance is not handed out twice";
    EXPECT_EQ(pool->CountAll(*bullet), 2);

    pool->Despawn(a);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(pool->IsSpawned(a));
    EXPECT_EQ(probe->deactivated, 1);
    EXPECT_EQ(pool->CountInactive(*bullet), 1);

    // a is the one free bullet here, as b is still out. Reuse switches the same node on again, so
    // activated goes from 1 to 2 while created stays at 1.
    Node& again = pool->Spawn(*bullet, {5, 5, 0});
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(a.position(), (Vec3{5, 5, 0}));
    EXPECT_EQ(probe->created, 1) << "reused, not made again";
    EXPECT_EQ(probe->activated, 2);
    EXPECT_EQ(pool->CountAll(*bullet), 2);
    EXPECT_EQ(pool->CountInactive(*bullet), 0);

    Node& c = pool->Spawn(*coin);
    EXPECT_EQ(pool->CountAll(*coin), 1);
    pool->Despawn(c);
    // a and b are both out, so the idle c is the tempting wrong answer and a third bullet has to
    // be made.
    EXPECT_NE(&pool->Spawn(*bullet), &c) << "instances of another template are not mixed in";
}

TEST_F(Pool, ADestroyedInstanceIsNeverHandedOut) {
    Node& a = pool->Spawn(*bullet);
    Node& b = pool->Spawn(*bullet);
    pool->Despawn(a);
    pool->Despawn(b);
    a.Destroy();
    // Destroy waits for the end of the frame, so a is still an inactive child of the pool here and
    // has to be told apart by its pending destruction.
    Node& c = pool->Spawn(*bullet);
    EXPECT_EQ(&c, &b) << "one waiting to be destroyed is skipped";
    Frame();  // a is gone now
    pool->Despawn(c);
    EXPECT_EQ(pool->CountAll(*bullet), 1);
    EXPECT_EQ(pool->CountInactive(*bullet), 1);
    EXPECT_EQ(&pool->Spawn(*bullet), &b);
    EXPECT_EQ(pool->CountAll(*bullet), 1);
}

TEST_F(Pool, AtCapacityTheInstanceHandedOutLongestAgoStartsOver) {
    pool->capacity = 3;
    Node& a = pool->Spawn(*bullet);
    Node& b = pool->Spawn(*bullet);
    Node& c = pool->Spawn(*bullet);
    pool->Spawn(*coin);
    EXPECT_EQ(pool->CountAll(*coin), 1) << "the limit counts each template apart";
    auto* probe = a.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    struct Case {
        Node* expected;
        Vec3 at;
    };
    // a, b, c all out: a goes first, then b; c, handed back and out again before them, comes next.
    pool->Despawn(c);
    EXPECT_EQ(&pool->Spawn(*bullet), &c) << "a free one is still taken first";
    for (const Case& k :
         {Case{&a, {1, 0, 0}}, Case{&b, {2, 0, 0}}, Case{&c, {3, 0, 0}}, Case{&a, {4, 0, 0}}}) {
        Node& got = pool->Spawn(*bullet, k.at);
        EXPECT_EQ(&got, k.expected) << "spawned at " << k.at.x;
        EXPECT_EQ(got.position(), k.at);
        EXPECT_TRUE(got.activeInHierarchy());
        EXPECT_EQ(pool->CountAll(*bullet), 3);
    }
    // The first spawn and two recyclings, at x = 1 and x = 4, give activated 3 and deactivated 2.
    EXPECT_EQ(probe->created, 1);
    EXPECT_EQ(probe->activated, 3) << "switched off and on each time it was taken back, so it starts over";
    EXPECT_EQ(probe->deactivated, 2);
}

TEST_F(Pool, DespawningSomethingElseWarnsAndHidesIt) {
    LogCapture log;
    Node& stray = pool->node().CreateChild("Stray");
    pool->Despawn(stray);
    EXPECT_FALSE(stray.activeSelf());
    EXPECT_EQ(log.Warnings(), 1);
}

using PerFrame = EngineFixture;

TEST_F(PerFrame, SubscribersRunEveryFrameUntilTheyLeave) {
    int calls = 0, late = 0;
    int id = FrameEvents::Subscribe([&calls] { ++calls; });
    Frames(3);
    EXPECT_EQ(calls, 3);
    FrameEvents::Unsubscribe(id);
    Frames(2);
    EXPECT_EQ(calls, 3);

    // A subscriber that subscribes another from its own call (the list grows under it).
    int* latep = &late;
    FrameEvents::Subscribe([latep] {
        // The check comes before the increment, so only the first call subscribes. Frame one gives
        // 1, frame two 1 + 1 + 10 = 12. The capture is read again after Subscribe, so the running
        // callable must survive the list growing.
        if (*latep == 0) FrameEvents::Subscribe([latep] { *latep += 10; });
        *latep += 1;
    });
    Frame();
    EXPECT_EQ(late, 1) << "a subscriber added during dispatch starts on the next frame";
    Frame();
    EXPECT_EQ(late, 12);
    // Both subscribers hold a pointer to the local late and their ids were not kept, so they are
    // dropped together before it goes out of scope.
    FrameEvents::Reset();
}

}  // namespace
}  // namespace engine::test
