// UI interaction: rect geometry, picking the topmost element, button clicks, scroll drags with inertia and
// click reports bubbling up the tree. The pointer is driven in world units straight into the router.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// Keeps e.target, the element the tap was picked on, not the node this component sits on. Without
// a list it keeps nothing.
struct ClickLog : Behaviour<ClickLog>, PointerClickReceiver {
    std::vector<Node*>* targets = nullptr;
    void OnPointerClick(const PointerEvent& e) override {
        if (targets) targets->push_back(e.target);
    }
};

class UiTest : public test::EngineFixture {
  protected:
    // The router's state is static and would carry a held press from one test into the next, so it
    // is cleared before and after.
    UiTest() { UiRouter::Reset(); }
    ~UiTest() override { UiRouter::Reset(); }

    // A canvas as the game builds it: world origin, 0.01 world units per canvas unit.
    Node& MakeCanvas(std::string name = "Canvas", int order = 0) {
        Node& c = Root(std::move(name));
        c.AddComponent<Canvas>().sortingOrder = order;
        c.SetLocalScale(Canvas::kWorldPerUnit);
        return c;
    }
    // Position and size are in canvas units. The image makes the element a target for picking; a
    // rect alone lets the pointer through to whatever lies beneath.
    static Node& Element(Node& parent, std::string name, Vec2 at, Vec2 size, bool image = true) {
        Node& n = parent.CreateChild(std::move(name));
        n.SetLocalPosition({at.x, at.y, 0});
        n.AddComponent<UiRect>(size);
        if (image) n.AddComponent<UiImage>();
        return n;
    }
    // The buttons made here all add to the same counter, so a test learns how many clicks landed
    // but not on which button.
    UiButton& Button(Node& parent, std::string name, Vec2 at, Vec2 size = {200, 100}) {
        Node& n = Element(parent, std::move(name), at, size);
        auto& b = n.AddComponent<UiButton>();
        b.AddListener([this] { ++clicks; });
        return b;
    }
    static void Tap(Vec2 world) {
        UiRouter::PointerDown(world, {});
        UiRouter::PointerUp(world, {});
    }

    int clicks = 0;
    std::vector<Node*> clickTargets, outerTargets;
};

TEST_F(UiTest, ContainsHonoursPivotRotationAndScale) {
    struct Case {
        const char* name;
        Vec2 pivot;
        float rotation;
        float scale;
        Vec2 world;
        bool inside;
    };
    // A 200 x 100 rect whose pivot sits at canvas (100, 50), i.e. world (1, 0.5).
    const Case cases[] = {
        {"centre pivot, centre", {0.5f, 0.5f}, 0, 1, {1.0f, 0.5f}, true},
        {"centre pivot, past the right edge", {0.5f, 0.5f}, 0, 1, {2.05f, 0.5f}, false},
        {"corner pivot, far corner", {0, 0}, 0, 1, {2.95f, 1.45f}, true},
        {"corner pivot, left of the pivot", {0, 0}, 0, 1, {0.95f, 0.6f}, false},
        {"turned a quarter: tall now", {0.5f, 0.5f}, 90, 1, {1.0f, 1.4f}, true},
        {"turned a quarter: no longer wide", {0.5f, 0.5f}, 90, 1, {1.9f, 0.5f}, false},
        {"pressed and grown by 1.1", {0.5f, 0.5f}, 0, 1.1f, {2.05f, 0.5f}, true},
        {"grown, still has an edge", {0.5f, 0.5f}, 0, 1.1f, {2.15f, 0.5f}, false},
        {"squashed to nothing", {0.5f, 0.5f}, 0, 0, {1.0f, 0.5f}, false},
    };
    Node& canvas = MakeCanvas();
    // With the centre pivot the rect spans world x 0 to 2 at scale 1, so 2.05 misses; at 1.1 the
    // edge moves to 2.1, so 2.05 is in and 2.15 is out. Turned by 90 degrees it spans x 0.5 to 1.5
    // and y -0.5 to 1.5. The rects pile up on one canvas, but each is asked directly, so they do
    // not disturb one another.
    for (const Case& c : cases) {
        Node& n = Element(canvas, c.name, {100, 50}, {200, 100});
        auto& rect = *n.GetComponent<UiRect>();
        // The node's position is where the pivot sits, so a pivot of (0, 0) shifts the rect to x 1
        // to 3 and y 0.5 to 1.5 without moving the node.
        rect.pivot = c.pivot;
        n.SetLocalRotation(c.rotation);
        n.SetLocalScale(c.scale);
        EXPECT_EQ(rect.ContainsWorld(c.world), c.inside) << c.name;
    }
}

TEST_F(UiTest, AnchorPlacesThePivotInTheParentRect) {
    Node& canvas = MakeCanvas();
    Node& panel = Element(canvas, "Panel", {0, 0}, {400, 200});
    Node& corner = Element(panel, "Corner", {0, 0}, {20, 20});
    // (1, 1) is the panel's top right corner, (200, 100) from its centre; the offset of -10 each
    // way gives (190, 90), which leaves the 20 x 20 element flush with that corner.
    corner.GetComponent<UiRect>()->Anchor({1, 1}, {-10, -10});
    EXPECT_EQ(corner.localPosition(), Vec3(190, 90, 0));
    // Straight under the canvas, its reference area is the parent rect.
    Node& top = Element(canvas, "Top", {0, 0}, {20, 20});
    // MakeCanvas adds no UiRect, yet the anchor has an area 1280 units high to go by: its top
    // middle is (0, 640), or 6.4 in the world.
    top.GetComponent<UiRect>()->Anchor({0.5f, 1});
    EXPECT_EQ(top.localPosition(), Vec3(0, 640, 0));
    EXPECT_NEAR(top.GetComponent<UiRect>()->CenterWorld().y, 6.4f, 1e-5f);
}

TEST_F(UiTest, PickFindsTheTopmostTarget) {
    Node& back = MakeCanvas("Back", 0);
    Node& front = MakeCanvas("Front", 5);
    Node& hud = MakeCanvas("Hud", 1);  // later in the tree, but sorted below Front
    Node& underFront = Element(front, "UnderFront", {0, 0}, {300, 300});
    Node& backElement = Element(back, "Back", {0, 0}, {600, 600});
    Element(hud, "Hud", {0, 0}, {300, 300});
    Element(underFront, "First", {0, 0}, {100, 100});
    Node& second = Element(underFront, "Second", {0, 0}, {100, 100});
    Node& hidden = Element(underFront, "Hidden", {0, 0}, {100, 100});
    // Hidden and Ghost come after Second and would win at the centre, but one is switched off and
    // the other's image declines the pointer, so Pick passes over both.
    hidden.SetActive(false);
    Node& ghost = Element(underFront, "Ghost", {0, 0}, {100, 100});
    ghost.GetComponent<UiImage>()->raycastTarget = false;
    Element(front, "Plain", {250, 0}, {100, 100}, /*image=*/false);  // a rect only: no target
    Node& label = Element(back, "Label", {-250, 0}, {100, 100}, false);
    label.AddComponent<UiText>("hi").raycastTarget = true;

    EXPECT_EQ(UiRouter::Pick({0, 0}), &second);         // later sibling over earlier, children over parent
    EXPECT_EQ(UiRouter::Pick({1.2f, 0}), &underFront);  // outside the children, still on their parent
    // At 250 units Plain, on the front canvas, has nothing to pick, and UnderFront and Hud both
    // end at 150, so the lowest canvas answers.
    EXPECT_EQ(UiRouter::Pick({2.5f, 0}), &backElement);
    EXPECT_EQ(UiRouter::Pick({-2.5f, 0}), &label);
    EXPECT_EQ(UiRouter::Pick({5, 5}), nullptr);
    // A changed order counts from the next Pick: Front is at -1 and Back at 0, which leaves Hud at
    // 1 on top.
    front.GetComponent<Canvas>()->sortingOrder = -1;  // now below everything
    EXPECT_EQ(UiRouter::Pick({0, 0}), &hud.child(0));
}

TEST_F(UiTest, ButtonClicksOnlyWhenReleasedOnItWhileInteractable) {
    struct Case {
        const char* name;
        Vec2 releaseAt;
        bool interactable;
        int clicks;
    };
    const Case cases[] = {
        {"released on it", {0.1f, 0.1f}, true, 1},
        {"released elsewhere", {2.5f, 0}, true, 0},
        {"released on another button", {0, -3}, true, 0},
        {"not interactable", {0.1f, 0.1f}, false, 0},
    };
    Node& canvas = MakeCanvas();
    UiButton& b = Button(canvas, "Start", {0, 0});
    // World y -3 is where the third case lets go. Both buttons count into clicks, so its 0 shows
    // that neither the pressed one nor this one fires.
    UiButton& other = Button(canvas, "Other", {0, -300});
    for (const Case& c : cases) {
        clicks = 0;
        b.interactable = c.interactable;
        UiRouter::PointerDown({0, 0}, {});
        EXPECT_EQ(b.pressed(), c.interactable) << c.name;
        UiRouter::PointerUp(c.releaseAt, {});
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(b.pressed()) << c.name;
        EXPECT_FALSE(other.pressed()) << c.name;
    }
}

TEST_F(UiTest, ButtonPressedLookFollowsTheFingerAndAChildImageCounts) {
    Node& canvas = MakeCanvas();
    UiButton& b = Button(canvas, "Play", {0, 0}, {300, 100});
    Element(b.node(), "Icon", {-100, 0}, {60, 60});  // raycast target inside the button
    // World x -1 is the middle of the icon, which lies above its button. The icon has no button of
    // its own, so the press goes up to its parent.
    UiRouter::PointerDown({-1.0f, 0}, {});
    EXPECT_TRUE(b.pressed());
    // 200 units up is far off a button 100 high. The press is only suspended: coming back lights
    // the button again and lets the release click.
    UiRouter::PointerMove({0, 2}, {});
    EXPECT_FALSE(b.pressed());
    UiRouter::PointerMove({0.5f, 0}, {});
    EXPECT_TRUE(b.pressed());
    UiRouter::PointerUp({0.5f, 0}, {});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ListenersRunInOrderAndButtonsAreListedInTreeOrder) {
    Node& canvas = MakeCanvas();
    std::string order;
    UiButton& b = Button(canvas, "Menu", {0, 0});
    // Button() has already added the listener that counts clicks, so these two are the second and
    // third.
    b.AddListener([&] { order += "a"; });
    b.AddListener([&] {
        order += "b";
        b.RemoveAllListeners();  // a handler may rebind its own button
    });
    b.node().CreateChild("Text").AddComponent<UiText>("MENU");
    // Panel carries no rect, image or button of its own; the listing goes through it all the same,
    // and leaves out the inactive Hidden.
    Node& panel = canvas.CreateChild("Panel");
    Button(panel, "Close", {0, 300});
    Button(canvas, "Hidden", {0, -300}).node().SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(b.ListenerCount(), 0);
    EXPECT_EQ(b.Label(), "MENU");
    std::vector<UiButton*> buttons;
    UiRouter::ActiveButtons(buttons);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->node().Path(), "Canvas/Menu");
    EXPECT_EQ(buttons[1]->node().Path(), "Canvas/Panel/Close");
}

TEST_F(UiTest, ButtonDestroyedDuringThePressIsForgotten) {
    Node& canvas = MakeCanvas();
    UiButton& b = Button(canvas, "Gone", {0, 0});
    UiRouter::PointerDown({0, 0}, {});
    b.node().Destroy();
    Frame();  // destruction happens at the end of the frame
    UiRouter::PointerUp({0, 0}, {});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(UiRouter::PointerHeld());
}

// A full-screen map: viewport with a scroll view, content holding a level button.
class ScrollTest : public UiTest {
  protected:
    ScrollTest() {
        Node& canvas = MakeCanvas();
        Node& view = Element(canvas, "Map", {0, 0}, {720, 1280});
        // The view carries the image, so a press beside the button still lands on it. Content is a
        // bare rect that moves within the view, and the level button rides on it.
        scroll = &view.AddComponent<UiScroll>();
        Node& content = view.CreateChild("Content");
        content.AddComponent<UiRect>(Vec2{720, 3000});
        scroll->content = &content;
        scroll->minY = -500;
        scroll->maxY = 200;
        level = &Button(content, "Level1", {0, 0});
    }
    float ContentY() const { return scroll->content->localPosition().y; }

    UiScroll* scroll = nullptr;
    UiButton* level = nullptr;
};

TEST_F(ScrollTest, DragMovesContentWithClampingAndCancelsTheClick) {
    UiRouter::PointerDown({0, 0}, {});
    EXPECT_TRUE(level->pressed());
    UiRouter::PointerMove({0, 0.05f}, {});  // 5 canvas units: still a tap
    EXPECT_TRUE(level->pressed());
    EXPECT_EQ(ContentY(), 0);
    UiRouter::PointerMove({0, 1.5f}, {});  // 150 canvas units: a drag
    EXPECT_FALSE(level->pressed());
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(ContentY(), 150, 1e-3f);  // follows the finger from where it pressed
    UiRouter::PointerMove({0, 4}, {});
    EXPECT_NEAR(ContentY(), 200, 1e-3f);  // clamped at maxY
    UiRouter::PointerMove({0, -9}, {});
    EXPECT_NEAR(ContentY(), -500, 1e-3f);  // and at minY
    UiRouter::PointerUp({0, 0}, {});       // released back on the button: no click after a drag
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollTest, InertiaRunsOnRealTimeAtTimeScaleZeroAndStopsAtTheEnd) {
    Time::SetTimeScale(0);
    UiRouter::PointerDown({0, 0}, {});
    float y = 0;
    for (int i = 0; i < 6; ++i) {  // a steady flick downwards, 30 canvas units a frame
        y -= 0.3f;
        UiRouter::PointerMove({0, y}, {});
        // Frames pass between the moves, as they would under a real finger. Six moves ask for 180
        // units down, well short of minY, which leaves room to coast.
        Frame();
    }
    UiRouter::PointerUp({0, y}, {});
    float released = ContentY();
    EXPECT_LT(scroll->velocity, -100);
    Frame();
    float after1 = ContentY();
    Frame();
    float after2 = ContentY();
    EXPECT_LT(after1, released);
    EXPECT_LT(after2 - after1, 0);
    // Both steps are negative, so the greater one is the shorter: -26 after -28 passes, -30 would
    // not. The 1e-3 forgives rounding.
    EXPECT_GT(after2 - after1, after1 - released - 1e-3f);  // slowing down
    // Long enough to coast out or run into minY; in either case the velocity must end at exactly
    // 0, not merely small.
    Frames(600);
    EXPECT_GE(ContentY(), -500);
    EXPECT_EQ(scroll->velocity, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollTest, DisabledScrollLeavesContentAndTheButtonPressAlone) {
    scroll->enabled = false;
    UiRouter::PointerDown({0, 0}, {});
    // 30 canvas units, inside the button's 50 above its centre. With no scroll to claim the move
    // as a drag, the release still counts as a click.
    UiRouter::PointerMove({0, 0.3f}, {});
    UiRouter::PointerUp({0, 0.3f}, {});
    EXPECT_EQ(ContentY(), 0);
    EXPECT_EQ(clicks, 1);
    scroll->velocity = -1000;  // nothing coasts while switched off
    Frames(5);
    EXPECT_EQ(ContentY(), 0);
}

TEST_F(UiTest, ClickBubblesToTheFirstReceiverWithThePickedTarget) {
    Node& canvas = MakeCanvas();
    Node& shop = Element(canvas, "PanelShop", {0, 0}, {720, 1280});
    shop.AddComponent<ClickLog>().targets = &clickTargets;
    Node& bg = Element(shop, "Bg", {0, 0}, {720, 1280});
    Node& card = Element(bg, "Card", {0, 300}, {200, 200});
    Button(shop, "Start", {0, -500});
    canvas.AddComponent<ClickLog>().targets =
        &outerTargets;  // further up: never reached while the shop answers

    // The card spans canvas y 200 to 400 and Start -550 to -450, so -200 falls on the bare
    // background.
    Tap({0, -2});  // on the background
    Tap({0, 3});   // on the card inside it
    Tap({0, -5});  // a button takes its own press
    UiRouter::PointerDown({0, -2}, {});
    UiRouter::PointerMove({0, -1}, {});  // dragged: not a click
    UiRouter::PointerUp({0, -1}, {});
    ASSERT_EQ(clickTargets.size(), 2u);
    EXPECT_EQ(clickTargets[0], &bg);
    EXPECT_EQ(clickTargets[1], &card);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(outerTargets.empty());
}

TEST_F(UiTest, NativeSizeComesFromTheSprite) {
    Node& canvas = MakeCanvas();
    Node& n = canvas.CreateChild("Icon");
    // The test adds no UiRect itself; it has to come with the image or its native size, and its
    // presence is asserted before the size is read through it.
    auto& img = n.AddComponent<UiImage>(
        std::make_shared<Sprite>("sprites/ui/icon", "icon.svg", true, Vec2{64, 48}, true));
    img.SetNativeSize();
    ASSERT_NE(n.GetComponent<UiRect>(), nullptr);
    EXPECT_EQ(n.GetComponent<UiRect>()->size, Vec2(64, 48));
}

}  // namespace
}  // namespace engine
