// Body settings: mass whatever the collider, one-off pushes, frozen rotation, switching between hand-moved
// and simulated at run time, and a reset world that plays as a fresh one.
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

class BodyTest : public PhysicsFixture {
  protected:
    // A frame of exactly one physics step runs exactly one step.
    static void Steps(int n) { Frames(n, Time::kPhysicsStep); }
};

TEST_F(BodyTest, MassIsTheSetMassWhateverTheColliderAndPushesApplyOnce) {
    struct Case {
        Vec2 size;
        float density, mass;
    };
    const Case cases[] = {{{1, 1}, 1, 2}, {{0.2f, 3}, 7, 2}, {{4, 0.5f}, 0.1f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size.x << "x" << c.size.y << " mass " << c.mass);
        Scene scene;
        Node& n = scene.CreateRoot("Wreck");
        Build([&] {
            Body2D& b = Simulated(n, 0);
            b.mass = c.mass;
            b.angularDamping = 0;
            Box(n, c.size).density = c.density;
        });
        Body2D& b = *n.GetComponent<Body2D>();
        b.AddForce({10, 0});
        b.AddTorque(3);
        Steps(1);
        float dt = Time::FixedDeltaTime();
        float inertia = c.mass * (c.size.x * c.size.x + c.size.y * c.size.y) / 12;
        EXPECT_NEAR(b.velocity().x, 10 / c.mass * dt, 1e-4f);
        float spin = 3 / inertia * dt * kRad2Deg;
        EXPECT_NEAR(b.angularVelocity(), spin, spin * 1e-3f);
        Steps(5);
        EXPECT_NEAR(b.velocity().x, 10 / c.mass * dt, 1e-4f) << "a force is for one step only";
        EXPECT_NEAR(b.angularVelocity(), spin, spin * 1e-3f);
        EXPECT_NEAR(n.rotation(), spin * 6 * dt, spin * 1e-2f) << "the node turns with the body";
    }
}

TEST_F(BodyTest, FrozenRotationIgnoresTorque) {
    Node& n = Root("Coin");
    Build([&] {
        Simulated(n, 0).freezeRotation = true;
        Circle(n, 0.2f);
    });
    n.GetComponent<Body2D>()->AddTorque(5);
    Steps(10);
    EXPECT_EQ(n.rotation(), 0.0f);
}

TEST_F(BodyTest, AWreckFallsOnceNoLongerDrivenAndStopsWhenTakenBack) {
    enum class Way { Setter, Field };
    for (Way way : {Way::Setter, Way::Field}) {
        SCOPED_TRACE(way == Way::Setter ? "setters" : "fields");
        Scene scene;
        Node& n = scene.CreateRoot("Wreck");
        Build([&] {
            Driven(n).gravityScale = 1;
            Box(n, {0.6f, 0.6f});
        });
        Body2D& b = *n.GetComponent<Body2D>();
        Steps(20);
        EXPECT_EQ(n.position().y, 0.0f) << "a driven body ignores gravity";
        if (way == Way::Setter)
            b.SetDriven(false);
        else
            b.driven = false;
        Steps(50);
        // Box2D integrates velocity first: 1 s of fall is g * dt^2 * (1 + 2 + ... + 50).
        float fall = 9.81f * 0.0004f * 50 * 51 / 2;
        EXPECT_NEAR(n.position().y, -fall, 1e-3f);
        EXPECT_NEAR(b.velocity().y, -9.81f, 1e-3f);
        if (way == Way::Setter)
            b.SetDriven(true);
        else
            b.driven = true;
        float y = n.position().y;
        Steps(10);
        EXPECT_EQ(n.position().y, y);
        EXPECT_EQ(b.velocity(), Vec2(0, 0)) << "taken back by the game, it keeps still unless told";
    }
}

TEST_F(BodyTest, ADrivenBodyWithAVelocityMovesAndTheGameCanStillPlaceIt) {
    Node& n = Root("Bullet");
    Build([&] {
        Driven(n);
        Box(n, {0.1f, 0.3f}, true);
    });
    Body2D& b = *n.GetComponent<Body2D>();
    b.SetVelocity({0, 5});
    Steps(50);
    EXPECT_NEAR(n.position().y, 5, 1e-3f);
    n.SetLocalPosition({2, 0, 0});
    Steps(1);
    EXPECT_NEAR(n.position().x, 2, 1e-6f);
    EXPECT_NEAR(n.position().y, 0.1f, 1e-5f);
    EXPECT_EQ(b.velocity(), Vec2(0, 5));
}

// Which way two overlapping bodies are pushed apart follows the order Box2D took their shapes in, and that
// order comes from everything the world held before: after a reset a run plays as in a fresh program.
TEST_F(BodyTest, AfterAResetOverlappingBodiesPartAsInAFreshWorld) {
    auto run = [&] {
        Scene scene;
        Node& ship = At(scene.CreateRoot("Ship"), {0, -4});
        Node& wreck = At(scene.CreateRoot("Wreck"), {0, -4});
        Build([&] {
            Driven(ship);
            Box(ship, {0.8f, 0.6f});
            Simulated(wreck);
            Box(wreck, {0.6f, 0.5f});
        });
        Steps(30);
        return wreck.position();
    };
    Resets::All();
    const Vec3 fresh = run();
    {
        // Colliders made and gone in another order, as an earlier level or test leaves them.
        Scene scene;
        std::vector<Node*> nodes;
        for (int i = 0; i < 7; ++i)
            nodes.push_back(&At(scene.CreateRoot("N" + std::to_string(i)), {2.0f * i, 0}));
        Build([&] {
            for (Node* n : nodes) Box(*n, {1, 1});
        });
        Steps(1);
        for (int i : {3, 0, 5, 1}) nodes[static_cast<size_t>(i)]->Destroy();
        Steps(1);
    }
    Resets::All();
    const Vec3 again = run();
    EXPECT_EQ(again.x, fresh.x);
    EXPECT_EQ(again.y, fresh.y);
}

}  // namespace
}  // namespace engine::test
