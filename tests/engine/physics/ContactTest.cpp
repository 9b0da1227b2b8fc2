// Contacts between hand-moved and simulated bodies: who hears what, with which other collider, how often.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Resets.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Runs small physics scenes and checks which nodes hear of a contact, how often, and with which
// other collider. Scenes are put together inside Build, then frames run and the contact logs are
// read, where "T:" marks a trigger contact and "C:" a solid one, followed by the path of the other
// node. Later tests cover resting and bouncing, scaled time, switching parts off and on, contacts
// that cancel others, and copies of a template. Physics advances in fixed steps of 0.02 s, so a
// frame of the default 1/60 s may run no step at all.
class ContactTest : public PhysicsFixture {};

struct ContactCase {
    const char* name;
    std::function<void()> build;
    int frames;
    // The whole log is compared, so a repeated contact fails just as a missing one does. An empty
    // string demands that the node heard nothing.
    std::vector<std::pair<const char*, const char*>> heard;  // node path -> its log
    std::function<void()> then = {};                         // at run time, once the components are live
};

TEST_F(ContactTest, EachBeginReachesBothSidesOnceWithTheOtherCollider) {
    // A coin dropped just off the centre of the hand-held ship.
    const auto coinOverShip = [] {
        // Uses the current scene because two cases share this builder and each runs it inside a
        // scene of its own.
        Node& ship = At(Scene::Current()->CreateRoot("Ship"), {0, 0});
        Driven(ship);
        Box(ship, {0.9f, 0.4f});
        Listen(ship);
        Node& coin = At(Scene::Current()->CreateRoot("Coin"), {0.1f, 1.5f});
        Simulated(coin);
        Circle(coin, 0.2f);
        Listen(coin);
    };
    const std::vector<ContactCase> cases = {
        {"a hand-moved trigger bullet through an enemy whose body is on the parent",
         [] {
             // The bullet climbs from -2 at 6 units per second and reaches about 4 after 60
             // frames. It goes in and out of the enemy at y = 1 completely, yet only the entry is
             // logged.
             Node& bullet = At(Scene::Current()->CreateRoot("Bullet"), {0, -2});
             Driven(bullet);
             Box(bullet, {0.12f, 0.35f}, true);
             Move(bullet, {0, 6});
             Listen(bullet);
             Node& enemy = At(Scene::Current()->CreateRoot("Enemy"), {0, 1});
             Driven(enemy);
             // The parent has the body but hears nothing of the trigger: a trigger contact goes to
             // the node with the collider. The falling rock below shows that a solid contact
             // reaches the body's node as well.
             Listen(enemy);
             Node& hit = enemy.CreateChild("Hit");
             hit.SetTag("Enemy");
             Box(hit, {0.7f, 0.7f});
             Listen(hit);
         },
         60,
         {{"Bullet", "T:Enemy/Hit"}, {"Enemy/Hit", "T:Bullet"}, {"Enemy", ""}}},
        {"the same enemy with its body on the tagged child",
         [] {
             Node& bullet = At(Scene::Current()->CreateRoot("Bullet"), {0, -2});
             Driven(bullet);
             Box(bullet, {0.12f, 0.35f}, true);
             Move(bullet, {0, 6});
             Listen(bullet);
             Node& enemy = At(Scene::Current()->CreateRoot("Enemy"), {0, 1});
             // Here the parent has neither body nor collider, and the expected logs are the same
             // as in the case above.
             Listen(enemy);
             Node& hit = enemy.CreateChild("Hit");
             Driven(hit);
             Box(hit, {0.7f, 0.7f});
             Listen(hit);
         },
         60,
         {{"Bullet", "T:Enemy/Hit"}, {"Enemy/Hit", "T:Bullet"}, {"Enemy", ""}}},
        {"a coin falls on the hand-held ship", coinOverShip, 90, {{"Ship", "C:Coin"}, {"Coin", "C:Ship"}}},
        {"the ship in trigger mode lets the coin through",
         coinOverShip,
         90,
         {{"Ship", "T:Coin"}, {"Coin", "T:Ship"}},
         [] { Scene::Current()->FindPath("Ship")->GetComponent<Collider2D>()->SetTrigger(true); }},
        {"a falling rock on an enemy's child collider is heard by the body's node too",
         [] {
             Node& enemy = At(Scene::Current()->CreateRoot("Enemy"), {0, 0});
             Driven(enemy);
             Listen(enemy);
             // The child has no body, so its collider belongs to the enemy's. The rock falls at x
             // = 0.5, right over the child's box.
             Node& hit = At(enemy.CreateChild("Hit"), {0.5f, 0});
             Box(hit, {0.8f, 0.8f});
             Listen(hit);
             Node& rock = At(Scene::Current()->CreateRoot("Rock"), {0.5f, 1.5f});
             Simulated(rock);
             Circle(rock, 0.2f);
             Listen(rock);
         },
         60,
         {{"Rock", "C:Enemy/Hit"}, {"Enemy/Hit", "C:Rock"}, {"Enemy", "C:Rock"}}},
        {"two hand-moved solids pass through each other once",
         [] {
             // Neither body gives way, but the contact is still reported as solid. B covers the 2
             // units to touching in two thirds of a second and overlaps A from then on, which must
             // not log again.
             Node& a = At(Scene::Current()->CreateRoot("A"), {0, 0});
             Driven(a);
             Box(a, {1, 1});
             Listen(a);
             Node& b = At(Scene::Current()->CreateRoot("B"), {3, 0});
             Driven(b);
             Box(b, {1, 1});
             Move(b, {-3, 0});
             Listen(b);
         },
         60,
         {{"A", "C:B"}, {"B", "C:A"}}},
        {"a bodiless item moved by hand into a resting enemy",
         [] {
             // The item has only a collider. It moves from -3 at 4 units per second and touches
             // the enemy at x = -0.5, where the 0.2 radius meets the 0.3 half width.
             Node& item = At(Scene::Current()->CreateRoot("Item"), {-3, 0});
             Circle(item, 0.2f, true);
             Move(item, {4, 0});
             Listen(item);
             Node& enemy = At(Scene::Current()->CreateRoot("Enemy"), {0, 0});
             Driven(enemy);
             Box(enemy, {0.6f, 0.6f});
             Listen(enemy);
         },
         60,
         {{"Item", "T:Enemy"}, {"Enemy", "T:Item"}}},
        {"an enemy growing from nothing around a bullet meets it once",
         [] {
             Node& bullet = At(Scene::Current()->CreateRoot("Bullet"), {0.05f, 0});
             Driven(bullet);
             Box(bullet, {0.1f, 0.1f}, true);
             Listen(bullet);
             Node& enemy = At(Scene::Current()->CreateRoot("Enemy"), {0, 0});
             // At scale 0 the box has no area. It then grows a little at a time, and none of those
             // size changes may begin the pair again.
             enemy.SetLocalScale(0.0f);
             Driven(enemy);
             Box(enemy, {1, 1});
             Listen(enemy).node().AddComponent<Mover>().growth = 1;
         },
         60,
         {{"Bullet", "T:Enemy"}, {"Enemy", "T:Bullet"}}},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends the scene before the counts below are taken, so they show what
            // is left once it is gone.
            Scene scene;
            Build(c.build);
            // Comes after Build, when the colliders are live, but before the first frame, so the
            // change holds for the whole run.
            if (c.then) c.then();
            Frames(c.frames);
            for (auto& [path, log] : c.heard) EXPECT_EQ(Events(path), log) << path;
        }
        EXPECT_EQ(Physics2D::BodyCount(), 0) << "a scene takes its bodies with it";
        EXPECT_EQ(Physics2D::ColliderCount(), 0);
    }
}

TEST_F(ContactTest, TheShipDoesNotGiveWayAndTheCoinComesToRestOnIt) {
    Node& ship = At(Root("Ship"), {0, 0});
    Node& coin = At(Root("Coin"), {0.1f, 1.5f});
    Build([&] {
        Driven(ship);
        Box(ship, {0.9f, 0.4f});
        Simulated(coin);
        Circle(coin, 0.2f).bounciness = 0.3f;
    });
    Frames(180);
    // Compared exactly, because a driven body must not shift even slightly under the coin's
    // weight.
    EXPECT_EQ(ship.position(), Vec3(0, 0, 0));
    EXPECT_EQ(ship.rotation(), 0.0f);
    // Half the ship's height plus the coin's radius, both 0.2, puts the resting coin's centre at
    // 0.4.
    EXPECT_NEAR(coin.position().y, 0.2f + 0.2f, 0.03f);
    EXPECT_LT(coin.GetComponent<Body2D>()->velocity().Length(), 0.05f);
}

TEST_F(ContactTest, BouncingBodyComesToRestOnAStaticFloor) {
    Node& floor = At(Root("Floor"), {0, -0.5f});
    Node& ball = At(Root("Ball"), {0, 3});
    Build([&] {
        // Centred at -0.5 with height 1, so its top lies at y = 0 and the ball should rest at its
        // radius, 0.25.
        Box(floor, {10, 1});  // no body: a static one of its own
        Simulated(ball);
        Circle(ball, 0.25f).bounciness = 0.6f;
    });
    auto& body = *ball.GetComponent<Body2D>();
    float highestAfterImpact = 0, lastVy = 0;
    bool hit = false;
    for (int i = 0; i < 360; ++i) {
        Frame();
        float vy = body.velocity().y;
        // A bounce shows as vertical speed turning from downward to upward between two frames.
        hit = hit || (lastVy < 0 && vy > 0);
        // Tracked only after the first bounce, or the starting height of 3 would win. The ball
        // falls 2.75, so a bounciness of 0.6 ideally returns 0.36 * 2.75, about 1 unit. The limit
        // of 0.5 for the centre leaves ample room below that.
        if (hit) highestAfterImpact = std::max(highestAfterImpact, ball.position().y);
        lastVy = vy;
    }
    EXPECT_TRUE(hit) << "it never bounced";
    EXPECT_GT(highestAfterImpact, 0.5f) << "the bounce was too weak for a bounciness of 0.6";
    EXPECT_LT(body.velocity().Length(), 0.05f);
    EXPECT_NEAR(ball.position().y, 0.25f, 0.02f);
    EXPECT_EQ(ball.position().y, body.worldPosition().y) << "the node follows the simulated body";
}

TEST_F(ContactTest, ScaledTimeDelaysContactsAndTimeScaleZeroStopsThem) {
    struct Run {
        float scale;
        int firstContactFrame;  // -1: none
        float coinY;
    };
    auto run = [&](float scale) {
        Resets::All();  // no step left over from the run before
        Scene scene;
        Node& bullet = At(scene.CreateRoot("Bullet"), {0, -1});
        Node& target = At(scene.CreateRoot("Target"), {0, 0.5f});
        // Stands well off to the side and touches nothing. Gravity moves it as soon as a step
        // runs, so an unchanged height shows that none did.
        Node& coin = At(scene.CreateRoot("Coin"), {10, 0});
        Build([&] {
            Driven(bullet);
            Box(bullet, {0.1f, 0.3f}, true);
            Move(bullet, {0, 5});
            Driven(target);
            Box(target, {0.5f, 0.5f});
            Listen(target);
            Simulated(coin);
            Circle(coin, 0.1f);
        });
        Time::SetTimeScale(scale);
        Run r{scale, -1, 0};
        // Stops at the first contact. A run without one uses all 120 frames, which gives the
        // stopped world two seconds to do something wrong.
        for (int f = 1; f <= 120 && r.firstContactFrame < 0; ++f) {
            Frame();
            if (target.GetComponent<ContactLog>()->count > 0) r.firstContactFrame = f;
        }
        r.coinY = coin.position().y;
        // The time scale is static, so the last run must not leave it at 0 for whatever comes
        // next.
        Time::SetTimeScale(1);
        return r;
    };
    Run normal = run(1), slow = run(0.4f), stopped = run(0);
    ASSERT_GT(normal.firstContactFrame, 0);
    ASSERT_GT(slow.firstContactFrame, 0);
    // A gap of 1.1 m closed at 5 m/s: the 11th step, which comes with frame 14 at full speed and 33 at 0.4.
    EXPECT_NEAR(normal.firstContactFrame, 14, 1);
    // Eleven steps need 0.22 s of scaled time. At 0.4 that is 0.55 s of real time, or 33 frames,
    // against 13.2 rounded up to 14 at full speed.
    EXPECT_NEAR(slow.firstContactFrame, 33, 1);
    EXPECT_EQ(stopped.firstContactFrame, -1);
    EXPECT_EQ(stopped.coinY, 0.0f) << "no step may run at time scale 0";
}

TEST_F(ContactTest, SwitchedOffCollidersMissContactsAndBeginAgainWhenBack) {
    Node& bullet = At(Root("Bullet"), {0, 0});
    Node& enemy = At(Root("Enemy"), {0, 0});
    Node& hit = enemy.CreateChild("Hit");
    Build([&] {
        Driven(bullet);
        Box(bullet, {0.2f, 0.2f}, true);
        Listen(bullet);
        Driven(enemy);
        Box(hit, {1, 1});
        Listen(hit);
    });
    // The boxes overlap from the start, so being inactive is the only thing that can keep the log
    // empty here.
    enemy.SetActive(false);
    Frames(10);
    EXPECT_EQ(Events("Bullet"), "") << "an inactive enemy is not there";
    enemy.SetActive(true);
    Frames(3);
    EXPECT_EQ(Events("Bullet"), "T:Enemy/Hit") << "reactivated while overlapping: the pair begins";
    hit.GetComponent<Collider2D>()->SetEnabled(false);
    // Three frames last 0.05 s, enough for at least two physics steps, so the pair really ends
    // before the collider comes back.
    Frames(3);
    hit.GetComponent<Collider2D>()->SetEnabled(true);
    Frames(3);
    // The log is not cleared between the parts, so each return adds one entry: one after
    // reactivating the enemy, two here, three at the end.
    EXPECT_EQ(Events("Bullet"), "T:Enemy/Hit T:Enemy/Hit");
    EXPECT_EQ(Events("Enemy/Hit"), "T:Bullet T:Bullet");
    hit.SetActive(false);
    Frames(3);
    hit.SetActive(true);
    Frames(3);
    EXPECT_EQ(Events("Enemy/Hit"), "T:Bullet T:Bullet T:Bullet");
}

TEST_F(ContactTest, ABulletPlacedStraightIntoAnEnemyHitsInThatVeryStep) {
    // Both have been still long enough to rest between steps; the pair is new and must still be tested at
    // once.
    Node& bullet = At(Root("Bullet"), {0, -5});
    Node& enemy = At(Root("Enemy"), {0, 0});
    Build([&] {
        Driven(bullet);
        Box(bullet, {0.1f, 0.3f}, true);
        Listen(bullet);
        Driven(enemy);
        Box(enemy, {0.6f, 0.6f});
    });
    // Frames as long as a physics step run exactly one step each. Thirty of them are 0.6 s, longer
    // than the half second after which Box2D lets a still body sleep.
    Frames(30, Time::kPhysicsStep);
    bullet.SetLocalPosition({0, 0.1f, 0});
    // Just one step, so a pair noticed a step late would leave the log empty.
    Frame(Time::kPhysicsStep);
    EXPECT_EQ(Events("Bullet"), "T:Enemy");
}

TEST_F(ContactTest, AContactSwitchedOffByAnEarlierOneIsSkipped) {
    // A bullet overlapping two enemies in the same step is spent on the first: the second pair never arrives.
    Node& bullet = At(Root("Bullet"), {0, -3});
    Node& left = At(Root("Left"), {-0.3f, 0});
    Node& right = At(Root("Right"), {0.3f, 0});
    Build([&] {
        Driven(bullet);
        Box(bullet, {1, 0.2f}, true);
        // Switches the bullet off from inside its own callback, while the other pair of the same
        // step still waits for delivery.
        Listen(bullet).onContact = [](ContactLog& self, Collider2D&) { self.node().SetActive(false); };
        for (Node* e : {&left, &right}) {
            Driven(*e);
            Box(*e, {0.5f, 0.5f});
            Listen(*e);
        }
    });
    Frames(2);
    // The bullet now spans x from -0.5 to 0.5. Left covers -0.55 to -0.05 and Right 0.05 to 0.55,
    // so it overlaps both.
    bullet.SetLocalPosition({0, 0, 0});  // teleported into both at once
    Frames(2);
    EXPECT_EQ(bullet.GetComponent<ContactLog>()->count, 1);
    // Only the sum is checked, because which enemy comes first is not fixed.
    EXPECT_EQ(left.GetComponent<ContactLog>()->count + right.GetComponent<ContactLog>()->count, 1)
        << "the enemy of the delivered pair hears it even though the bullet is already gone";
}

// A copy kept hidden for later can have its storage made up front: that makes no Box2D object, so the hidden
// copy touches nothing, and once shown it plays like any other copy.
TEST_F(ContactTest, APreparedHiddenCopyHasStorageButTouchesNothingUntilShown) {
    Node& tmpl = At(Root("Coin"), {0, 0});
    Node& enemy = At(Root("Enemy"), {0, 0});
    Build([&] {
        Driven(tmpl);
        Box(tmpl, {0.5f, 0.5f}, true);
        Listen(tmpl);
        Driven(enemy);
        Box(enemy, {0.5f, 0.5f});
        Listen(enemy);
    });
    // Hidden before any frame runs, so the template's own overlap with the enemy is not logged.
    // The count of 0 further down depends on this.
    tmpl.SetActive(false);
    Frames(2);
    // Taken as a baseline after hiding, so the checks below measure only what the copy adds.
    const int bodies = Physics2D::BodyCount(), colliders = Physics2D::ColliderCount();
    Node& copy = Node::InstantiateHidden(tmpl, nullptr);
    Physics2D::PrepareStorage(copy);
    const auto* body = copy.GetComponent<Body2D>();
    const auto* col = copy.GetComponent<Collider2D>();
    ASSERT_TRUE(body && col);
    EXPECT_NE(body->impl(), nullptr);
    EXPECT_NE(col->impl(), nullptr);
    // The point lies inside both boxes, so a fixture of the copy could have been found here too.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), enemy.GetComponent<Collider2D>()) << "no fixture of the copy";
    EXPECT_EQ(Physics2D::BodyCount(), bodies);
    EXPECT_EQ(Physics2D::ColliderCount(), colliders);
    Frames(2);
    EXPECT_EQ(enemy.GetComponent<ContactLog>()->count, 0);
    copy.SetActive(true);
    Frames(2);
    EXPECT_EQ(Physics2D::BodyCount(), bodies + 1);
    EXPECT_EQ(copy.GetComponent<ContactLog>()->count, 1);
    EXPECT_EQ(enemy.GetComponent<ContactLog>()->count, 1);
}

TEST_F(ContactTest, ACopyCarriesTheSettingsAndMakesItsOwnBodyWhenActive) {
    Node& tmpl = At(Root("Coin"), {0, 0});
    Build([&] {
        Simulated(tmpl, 0.5f).mass = 3;
        Circle(tmpl, 0.3f, true).bounciness = 0.25f;
    });
    tmpl.SetActive(false);
    // Copying an inactive template gives an inactive copy. Its settings are there at once, but
    // impl() stays null, unlike after PrepareStorage in the test above.
    Node& copy = Node::Instantiate(tmpl, nullptr);
    auto* body = copy.GetComponent<Body2D>();
    auto* col = copy.GetComponent<Collider2D>();
    ASSERT_TRUE(body && col);
    EXPECT_EQ(body->impl(), nullptr);
    EXPECT_EQ(col->impl(), nullptr);
    EXPECT_FALSE(body->driven);
    EXPECT_EQ(body->gravityScale, 0.5f);
    EXPECT_EQ(body->mass, 3.0f);
    EXPECT_EQ(col->radius, 0.3f);
    EXPECT_TRUE(col->isTrigger);
    EXPECT_EQ(col->bounciness, 0.25f);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    copy.SetActive(true);
    // No frame has run since activation, so the fixture must exist as soon as SetActive returns.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), col);
    // The copy must not share the template's body, or moving one would move the other.
    EXPECT_NE(tmpl.GetComponent<Body2D>()->impl(), body->impl());
}

}  // namespace
}  // namespace engine::test
