// The input system end to end: fed screen touches, the main camera's conversion, the UI router and presses on
// world colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// Notes the presses and releases that reach its node, with the world point rounded to tenths.
class PressLog : public Behaviour<PressLog> {
  public:
    std::string tag;
    std::vector<std::string>* out = nullptr;
    void OnPointerPress(Vec2 p) override { Note("press", p); }
    void OnPointerRelease(Vec2 p) override { Note("release", p); }

  private:
    // A log without a list notes nothing. Rounding, not a plain cast, hides the small error of the
    // trip through screen pixels: a point that comes back as 1.0999 gives 10.999 and is noted as
    // 11, where a cast would make it 10.
    void Note(const char* what, Vec2 p) {
        if (!out) return;
        auto r = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 10))); };
        out->push_back(tag + "." + what + "(" + r(p.x) + "," + r(p.y) + ")");
    }
};

class InputRoutingTest : public test::EngineFixture {
  protected:
    InputRoutingTest() {
        // Input and UiRouter keep their state outside the fixture, so it is cleared on both sides
        // of a test; a finger left down would otherwise carry into the next one.
        Input::Reset();
        UiRouter::Reset();
        Camera::SetScreenSize(540, 960);
        FrameSystems::Add(input);
        FrameSystems::Add(physics);
        camera = &Root("Main Camera").AddComponent<Camera>();
    }
    ~InputRoutingTest() override {
        // The two systems are members of this fixture, so they leave the frame loop before they
        // are destroyed.
        FrameSystems::Remove(input);
        FrameSystems::Remove(physics);
        Input::Reset();
        UiRouter::Reset();
    }

    Vec2 Screen(Vec2 world) const { return camera->WorldToScreen({world.x, world.y, 0}); }
    // Feeding only hands the touch over; the frame that follows routes it, so a test can look at
    // the results as soon as this returns.
    void Down(Vec2 world, int id = 0) {
        Input::FeedTouchDown(id, Screen(world));
        Frame();
    }
    void Move(Vec2 world, int id = 0) {
        Input::FeedTouchMove(id, Screen(world));
        Frame();
    }
    void Up(Vec2 world, int id = 0) {
        Input::FeedTouchUp(id, Screen(world));
        Frame();
    }
    // A ship as the game builds it: a driven dynamic body, its collider (a trigger while shielded) on the
    // node.
    Node& Ship(Vec2 at, bool trigger = true) {
        Node& ship = Root("Ship");
        ship.SetPosition({at.x, at.y, 0});
        ship.AddComponent<Body2D>();
        auto& col = ship.AddComponent<Collider2D>();
        col.shape = ShapeType::Circle;
        col.radius = 0.4f;
        col.isTrigger = trigger;
        col.Rebuild();
        auto& log = ship.AddComponent<PressLog>();
        log.tag = "ship";
        log.out = &seen;
        return ship;
    }

    InputSystem input;
    PhysicsSystem physics;
    Camera* camera = nullptr;
    std::vector<std::string> seen;
    int clicks = 0;
};

TEST_F(InputRoutingTest, PressOnAColliderAndItsReleaseWhereverTheFingerLifts) {
    Ship({1, -2});
    // 0.1 from the ship's centre, within its radius of 0.4. The release is noted at the finger's
    // own place, not at the ship's.
    Down({1.1f, -2});
    Move({0, 3});
    Up({-2, 4});
    EXPECT_EQ(seen, (std::vector<std::string>{"ship.press(11,-20)", "ship.release(-20,40)"}));
    seen.clear();
    Down({3, 3});  // nothing there
    Up({1, -2});   // released on the ship: a release without its press is not reported
    EXPECT_TRUE(seen.empty());
}

TEST_F(InputRoutingTest, ColliderOnAChildReachesItsNodeAndTheBodyNode) {
    Node& enemy = Root("Enemy");
    enemy.SetPosition({-1, 1, 0});
    enemy.AddComponent<Body2D>();
    auto& parentLog = enemy.AddComponent<PressLog>();
    parentLog.tag = "enemy";
    parentLog.out = &seen;
    Node& part = enemy.CreateChild("Hull");
    // The body is on the parent and the collider on the child, each node with its own log, so one
    // touch is noted twice, the child first.
    auto& col = part.AddComponent<Collider2D>();
    col.size = {1, 1};
    col.Rebuild();
    auto& partLog = part.AddComponent<PressLog>();
    partLog.tag = "hull";
    partLog.out = &seen;
    Down({-1, 1});
    Up({-1, 1});
    EXPECT_EQ(seen, (std::vector<std::string>{"hull.press(-10,10)", "enemy.press(-10,10)",
                                              "hull.release(-10,10)", "enemy.release(-10,10)"}));
}

TEST_F(InputRoutingTest, OnlyTheFirstFingerDrivesThePointer) {
    Ship({1, -2});
    // Finger 0 lands on nothing yet holds the pointer until it lifts, so finger 1 gets no press
    // out of the ship.
    Down({3, 3}, 0);
    Down({1, -2}, 1);  // a second finger on the ship
    Up({1, -2}, 1);
    EXPECT_TRUE(seen.empty());
    Up({3, 3}, 0);
    Down({1, -2}, 1);  // the first finger is gone: this one drives now
    Up({1, -2}, 1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(InputRoutingTest, UiAndWorldBothGetAPressThatLandsOnBoth) {
    Node& ship = Ship({0, -2});
    Node& canvas = Root("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.SetLocalScale(Canvas::kWorldPerUnit);
    Node& pause = canvas.CreateChild("Pause");
    // 200 canvas units down at 0.01 world units each is world y -2, right over the ship. The
    // button reaches 0.5 to each side, so the release at x 0.1 still clicks it.
    pause.SetLocalPosition({0, -200, 0});
    pause.AddComponent<UiRect>(Vec2{100, 100});
    pause.AddComponent<UiButton>().AddListener([this] { ++clicks; });
    Down({0, -2});
    Up({0.1f, -2});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen.size(), 2u);
    (void)ship;
}

TEST_F(InputRoutingTest, NoCameraNoRoutingButTheTouchStateStillWorks) {
    Ship({0, 0});
    camera->node().Destroy();
    // Destroy takes effect at the end of a frame, so one has to pass before Main() is null.
    Frame();
    ASSERT_EQ(Camera::Main(), nullptr);
    // Raw pixels, the middle of the 540 x 960 screen: Screen() needs the camera that has just
    // gone.
    Input::FeedTouchDown(0, {270, 480});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);  // read between frames: the finger rests
    EXPECT_EQ(Input::GetTouch(0).id, 0);
    Input::FeedTouchUp(0, {270, 480});
    Frame();
    EXPECT_TRUE(seen.empty());
}

TEST_F(InputRoutingTest, PressedObjectDestroyedBeforeTheReleaseIsForgotten) {
    Node& ship = Ship({1, -2});
    Down({1, -2});
    ship.Destroy();
    Frame();
    Up({1, -2});
    // The list belongs to the fixture and outlives the ship, so the press is still in it; the
    // release has no one left to reach.
    EXPECT_EQ(seen, (std::vector<std::string>{"ship.press(10,-20)"}));
}

}  // namespace
}  // namespace engine
