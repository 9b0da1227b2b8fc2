// The particle simulation: how many are emitted over time, bursts, stopping, lifetimes, world and local
// space, and collisions reported to the emitter's node.
#include <gtest/gtest.h>

#include "engine/render/Particles.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Runs emitters for a counted number of frames, 60 to the second, and compares live counts and
// positions with values worked out by hand. Emitter gives a baseline in which nothing ages out or
// moves, so a live count equals the number emitted, and each test then overrides just the settings
// it is about before particles are born. The looped tests destroy their nodes and run a frame
// between cases, because the scene is shared by the whole test. Collisions need physics, so they
// use a separate fixture and HitCounter, which records what the emitter's node is told.
class ParticlesTest : public EngineFixture {
  protected:
    // An emitter whose particles outlive the test unless told otherwise, standing still.
    Particles& Emitter(float rate, float duration = 100, bool loop = true) {
        Node& n = Root("Emitter");
        Particles& p = n.AddComponent<Particles>();
        p.emissionRate = rate;
        p.duration = duration;
        p.loop = loop;
        p.lifetimeMin = p.lifetimeMax = 1000;
        p.speedMin = p.speedMax = 0;
        // High enough that the cap never trims a count here; the lifetime test lowers it to see it
        // work.
        p.maxParticles = 100000;
        return p;
    }
};

// Expected counts are rate times seconds plus the bursts reached. The fractional case gives 2.5 x
// 4 s = 10, which rounding each frame's 0.04 down would lose. The 72 frames of the looping case
// are 1.2 s, so cycles start at 0, 0.5 and 1.0 s and fire 3 x 3 = 9. The single cycle gives 20 x
// 0.5 + 4 = 14.
TEST_F(ParticlesTest, EmissionAndBurstsOverTime) {
    struct Case {
        const char* name;
        float rate, duration;
        bool loop;
        std::vector<Burst> bursts;
        int frames;
        int alive;
        bool playing;
    } cases[] = {
        {"a steady rate", 10, 100, true, {}, 60, 10, true},
        {"a fractional rate carries over", 2.5f, 100, true, {}, 240, 10, true},
        {"bursts at their times", 0, 100, true, {{0, 5}, {0.5f, 7}, {2, 100}}, 60, 12, true},
        {"a loop fires its bursts each cycle", 0, 0.5f, true, {{0, 3}}, 72, 9, true},
        {"one cycle then stops", 20, 0.5f, false, {{0.25f, 4}}, 120, 14, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Particles& p = Emitter(c.rate, c.duration, c.loop);
        p.bursts = c.bursts;
        Frames(c.frames);
        EXPECT_EQ(p.AliveCount(), c.alive);
        EXPECT_EQ(p.IsPlaying(), c.playing);
        p.node().Destroy();
        Frame();
    }
}

TEST_F(ParticlesTest, RateChangesWhilePlayingAndStopEndsEmission) {
    Particles& p = Emitter(10);
    Frames(30);
    EXPECT_EQ(p.AliveCount(), 5);
    p.SetEmissionRate(40);
    Frames(30);
    // Half a second at the new rate adds 20 to the 5 already alive.
    EXPECT_EQ(p.AliveCount(), 25);

    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    Frames(60);
    EXPECT_EQ(p.AliveCount(), 25);  // the live ones carry on
    // Emit works on a stopped emitter too; stopping ends only the timed emission.
    p.Emit(3);
    EXPECT_EQ(p.AliveCount(), 28);
    p.Stop(true);
    EXPECT_EQ(p.AliveCount(), 0);
    p.Play();
    Frames(6);
    // The changed rate outlives Stop and Play: 40 a second for 0.1 s.
    EXPECT_EQ(p.AliveCount(), 4);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    Particles& p = Emitter(0);
    p.lifetimeMin = 0.2f;
    p.lifetimeMax = 1.0f;
    p.Emit(200);
    Frames(6);  // 0.1 s: none is due yet
    EXPECT_EQ(p.AliveCount(), 200);
    Frames(30);  // 0.6 s: some, not all
    // Lifetimes are random between 0.2 and 1 s, so the bounds are wide rather than an exact count.
    EXPECT_GT(p.AliveCount(), 20);
    EXPECT_LT(p.AliveCount(), 180);
    for (auto& q : p.particles()) EXPECT_GT(q.life, q.age);
    Frames(30);  // 1.1 s: every one
    EXPECT_EQ(p.AliveCount(), 0);

    // The pool is empty by now, so the whole cap is free for the burst to fill.
    p.maxParticles = 50;
    p.Emit(1000);
    EXPECT_EQ(p.AliveCount(), 50);
}

TEST_F(ParticlesTest, WorldParticlesStayWhereTheyWereBornLocalOnesFollowTheEmitter) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        Particles& p = Emitter(0);
        p.worldSpace = world;
        Node& n = p.node();
        n.SetPosition({1, 1, 0});
        n.SetLocalRotation(90);
        p.direction = 0;  // along the emitter's x axis, which points up in the world
        p.spread = 0;
        p.speedMin = p.speedMax = 2;
        p.Emit(1);
        Frames(30);
        // Moved only after the flight, so the two spaces give different answers: the particle rose
        // 2 x 0.5 = 1 unit either way.
        n.SetPosition({-2, 0, 0});
        Vec2 at = p.WorldPosition(p.particles().front());
        // Half a second up from where it was born, or from where the emitter is now.
        Vec2 expect = world ? Vec2{1, 2} : Vec2{-2, 1};
        EXPECT_NEAR(at.x, expect.x, 1e-3);
        EXPECT_NEAR(at.y, expect.y, 1e-3);
        n.Destroy();
        Frame();
    }
}

TEST_F(ParticlesTest, GravityPullsInTheWorldsDirectionInEitherSpace) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        Particles& p = Emitter(0);
        p.worldSpace = world;
        p.node().SetLocalRotation(180);  // upside down: local gravity must still pull down in the world
        p.gravity = {0, -10};
        p.Emit(1);
        Frames(60);
        Vec2 at = p.WorldPosition(p.particles().front());
        EXPECT_NEAR(at.x, 0, 1e-3);
        // Half of 10 x 1 s squared is 5; the tolerance leaves room for the error of stepping frame
        // by frame.
        EXPECT_NEAR(at.y, -5, 0.2);
        p.node().Destroy();
        Frame();
    }
}

TEST_F(ParticlesTest, ActivationRestartsAnEffectThatPlaysOnActivate) {
    Particles& p = Emitter(0, 0.1f, false);
    p.bursts = {{0, 8}};
    Frames(10);
    EXPECT_EQ(p.AliveCount(), 8);
    EXPECT_FALSE(p.IsPlaying());
    p.node().SetActive(false);
    p.node().SetActive(true);
    EXPECT_TRUE(p.IsPlaying());
    // Reactivation drops the old particles, and the burst at time 0 waits for the next frame.
    EXPECT_EQ(p.AliveCount(), 0);
    Frame();
    EXPECT_EQ(p.AliveCount(), 8);
}

// ---- Collision
// ---------------------------------------------------------------------------------------------------

class HitCounter : public Behaviour<HitCounter>, public ParticleHitReceiver {
  public:
    std::vector<std::string> hits;
    void OnParticleHit(Node& other) override { hits.push_back(other.name()); }
};

class ParticleCollisionTest : public PhysicsFixture {};

// Two receivers sit on the emitter's node to show that both hear of every hit, not just the first
// one found.
TEST_F(ParticleCollisionTest, AHitKillsTheParticleAndReachesTheEmittersReceivers) {
    constexpr int kWallLayer = 8;
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "wall left out of the mask" : "wall in the mask");
        Node& wall = Root("Wall");
        wall.SetLayer(kWallLayer);
        wall.SetPosition({0, 2, 0});
        auto& box = wall.AddComponent<Collider2D>();
        box.size = {4, 1};
        // A trigger collider is enough to stop particles.
        box.isTrigger = true;

        Node& n = Root("Flame");
        auto& first = n.AddComponent<HitCounter>();
        auto& second = n.AddComponent<HitCounter>();
        Particles& p = n.AddComponent<Particles>();
        p.emissionRate = 0;
        p.speedMin = p.speedMax = 5;
        p.spread = 0;
        // Far longer than the half second run, so a particle that is gone was killed by the wall
        // and not by age.
        p.lifetimeMin = p.lifetimeMax = 10;
        p.collision = true;
        p.collisionMask = masked ? ~LayerBit(kWallLayer) : LayerBit(kWallLayer);
        p.Emit(5);
        Frames(30);  // 2.5 units up: through the wall's lower face at 1.5
        if (masked) {
            EXPECT_EQ(p.AliveCount(), 5);
            EXPECT_TRUE(first.hits.empty());
        } else {
            EXPECT_EQ(p.AliveCount(), 0);
            EXPECT_EQ(first.hits, std::vector<std::string>(5, "Wall"));
            EXPECT_EQ(second.hits.size(), 5u);
        }
        wall.Destroy();
        n.Destroy();
        Frame();
    }
}

}  // namespace
}  // namespace engine::test
