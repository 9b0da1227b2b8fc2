// Walking buttons with keys: where the focus goes from each button of a small layout, that only what a tap
// would reach can take it, confirm and back, a scroll view following the focus, and the frame drawn around
// it.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Modal.h"
#include "engine/ui/UiFocus.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

class UiFocusTest : public test::EngineFixture {
  protected:
    UiFocusTest() {
        Input::Reset();
        UiRouter::Reset();
        FrameSystems::Add(system);
        canvas = &Canvas("Canvas", 0);
        Node& top = Canvas("Focus", 100);
        navigator = &top.AddComponent<UiNavigator>();
    }
    ~UiFocusTest() override {
        FrameSystems::Remove(system);
        Input::Reset();
        Modal::Reset();
    }

    Node& Canvas(std::string name, int order) {
        Node& c = Root(std::move(name));
        c.AddComponent<engine::Canvas>().sortingOrder = order;
        c.AddComponent<UiRect>(Vec2{720, 1280});
        c.SetLocalScale(Canvas::kWorldPerUnit);
        return c;
    }
    UiButton& Button(Node& parent, std::string name, Vec2 at, Vec2 size = {160, 100}) {
        Node& n = parent.CreateChild(name);
        n.SetLocalPosition({at.x, at.y, 0});
        n.AddComponent<UiRect>(size);
        n.AddComponent<UiImage>();
        auto& b = n.AddComponent<UiButton>();
        b.AddListener([this, name] { clicked += name + " "; });
        n.AddComponent<UiFocusable>();
        return b;
    }
    // A key pressed for one frame and let go the next.
    void Press(Key k) {
        Input::FeedKeyDown(k);
        Frame();
        Input::FeedKeyUp(k);
        Frame();
    }
    std::string Focused() const {
        UiButton* b = navigator->focused();
        return b ? b->node().name() : "none";
    }

    InputSystem system;
    Node* canvas = nullptr;
    UiNavigator* navigator = nullptr;
    std::string clicked;
};

//            Top (0,300)
//            Off (0,150) (switched off)
//  Left (-250,0)   Mid (0,0)   Right (250,0)
//            Hidden (0,-150) (under a cover drawn above it)
//  LowLeft (-200,-300)      LowRight (200,-300)
TEST_F(UiFocusTest, StepsToTheNearestReachableButtonOnThePressedSide) {
    Button(*canvas, "Top", {0, 300});
    Button(*canvas, "Off", {0, 150}).interactable = false;
    Button(*canvas, "Left", {-250, 0});
    Button(*canvas, "Mid", {0, 0}).node().GetComponent<UiFocusable>()->first = true;
    Button(*canvas, "Right", {250, 0});
    Button(*canvas, "Hidden", {0, -150});
    Button(*canvas, "LowLeft", {-200, -300});
    Button(*canvas, "LowRight", {200, -300});
    Node& cover = canvas->CreateChild("Cover");
    cover.SetLocalPosition({0, -150, 0});
    cover.AddComponent<UiRect>(Vec2{200, 120});
    cover.AddComponent<UiImage>();

    struct Case {
        const char* from;
        Key key;
        const char* to;
    };
    const Case cases[] = {
        {"Mid", Key::Up, "Top"},  // past the switched-off one
        {"Mid", Key::Left, "Left"},       {"Mid", Key::Right, "Right"},
        {"Mid", Key::Down, "LowLeft"},  // past the covered one; a tie goes to the one drawn first
        {"Left", Key::Up, "Top"},         {"Left", Key::Down, "LowLeft"},
        {"Left", Key::Right, "Mid"},      {"Left", Key::Left, "Left"},  // nothing that way: it stays
        {"Right", Key::Down, "LowRight"}, {"LowLeft", Key::Right, "LowRight"},
        {"LowRight", Key::Up, "Right"},   {"Top", Key::Up, "Top"},
        {"Top", Key::Down, "Mid"},        {"Mid", Key::W, "Top"},  // the gamepad's d-pad arrives as W A S D
        {"Mid", Key::D, "Right"},
    };
    for (const Case& c : cases) {
        navigator->Hide();
        for (UiButton* b : UiNavigator::Targets())
            b->node().GetComponent<UiFocusable>()->first = b->node().name() == c.from;
        Press(Key::Down);  // the first walking key only shows the focus
        ASSERT_EQ(Focused(), c.from);
        Press(c.key);
        EXPECT_EQ(Focused(), c.to) << "from " << c.from << " pressing " << KeyName(c.key);
    }
    EXPECT_EQ(clicked, "");
}

TEST_F(UiFocusTest, ConfirmPressesTheFocusedButtonAndBackTheTopmostBackButton) {
    Button(*canvas, "Play", {0, 0}).node().GetComponent<UiFocusable>()->first = true;
    Button(*canvas, "Back", {-300, 560}).node().GetComponent<UiFocusable>()->back = true;
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Play");
    EXPECT_EQ(clicked, "") << "the first key only shows the focus";
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_EQ(clicked, "Play Play ");

    // A panel over the screen: its close button is the back now, the one beneath is covered.
    Node& panel = canvas->CreateChild("Panel");
    panel.AddComponent<UiRect>(Vec2{720, 1280});
    panel.AddComponent<UiImage>();
    Button(panel, "Close", {250, 200}).node().GetComponent<UiFocusable>()->back = true;
    Frame();
    EXPECT_EQ(Focused(), "Close") << "the covered button lost the focus to the panel's only one";
    clicked.clear();
    Press(Key::Escape);
    Press(Key::Backspace);
    Press(Key::B);
    EXPECT_EQ(clicked, "Close Close Close ");
    panel.SetActive(false);
    clicked.clear();
    Press(Key::Escape);
    EXPECT_EQ(clicked, "Back ");
}

TEST_F(UiFocusTest, AButtonSwitchedOffUnderTheFocusKeepsItButCannotBePressed) {
    UiButton& plus = Button(*canvas, "Plus", {200, 0});
    Button(*canvas, "Minus", {-200, 0});
    plus.node().GetComponent<UiFocusable>()->first = true;
    Press(Key::Right);
    ASSERT_EQ(Focused(), "Plus");
    plus.interactable = false;  // at its limit
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Plus");
    EXPECT_EQ(clicked, "");
    Press(Key::Left);
    EXPECT_EQ(Focused(), "Minus");
    Press(Key::Right);
    EXPECT_EQ(Focused(), "Minus") << "a switched-off button is passed over";
}

// A screen whose buttons open panels, one over the other: closing each gives the focus back to the button
// that opened it; a button whose screen went away is not returned to.
TEST_F(UiFocusTest, ClosingAPanelReturnsTheFocusToTheButtonThatOpenedIt) {
    Button(*canvas, "Play", {0, 0}).node().GetComponent<UiFocusable>()->first = true;
    UiButton& settings = Button(*canvas, "Settings", {0, -300});
    Node& panel = canvas->CreateChild("Panel");
    panel.AddComponent<UiRect>(Vec2{720, 1280});
    panel.AddComponent<UiImage>();
    UiButton& more = Button(panel, "More", {0, -200});
    Button(panel, "Sound", {0, 100}).node().GetComponent<UiFocusable>()->first = true;
    Node& inner = panel.CreateChild("Inner");
    inner.AddComponent<UiRect>(Vec2{720, 1280});
    inner.AddComponent<UiImage>();
    Button(inner, "Close", {0, 0});
    panel.SetActive(false);
    inner.SetActive(false);
    settings.AddListener([&] { panel.SetActive(true); });
    more.AddListener([&] { inner.SetActive(true); });

    Press(Key::Down);
    Press(Key::Down);
    ASSERT_EQ(Focused(), "Settings");
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Sound") << "the panel's first button";
    Press(Key::Down);
    ASSERT_EQ(Focused(), "More");
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Close");
    inner.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "More");
    panel.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Settings");

    // The panel's button went with its panel while it lay covered: nothing of it is kept.
    Press(Key::Enter);
    Press(Key::Down);
    Press(Key::Enter);
    ASSERT_EQ(Focused(), "Close");
    panel.SetActive(false);
    Frame();
    inner.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Settings");
    Input::FeedTouchDown(0, {10, 10});  // a touch forgets the way back as well
    Frame();
    Input::FeedTouchUp(0, {10, 10});
    panel.SetActive(true);
    Press(Key::Down);
    panel.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Play");
}

// A popup that opens beside the item that opened it, covering nothing: the focus goes to the popup's first
// button, and back to the item when it closes.
TEST_F(UiFocusTest, APopupOpeningBesideTheFocusTakesItToItsFirstButton) {
    UiButton& item = Button(*canvas, "Item", {0, 300});
    Button(*canvas, "Other", {250, 300});
    Node& popup = canvas->CreateChild("Popup");
    popup.AddComponent<UiRect>(Vec2{560, 300});
    popup.SetLocalPosition({0, -400, 0});
    Button(popup, "Plus", {0, 0}).node().GetComponent<UiFocusable>()->first = true;
    Button(popup, "Close", {-200, 0});
    popup.SetActive(false);
    item.AddListener([&] { popup.SetActive(true); });
    item.node().GetComponent<UiFocusable>()->first = true;
    Press(Key::Down);
    ASSERT_EQ(Focused(), "Item");
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Plus");
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Item") << "the item stays within reach";
    Press(Key::Right);
    EXPECT_EQ(Focused(), "Other") << "a first button in reach all along does not pull the focus again";
    popup.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Other") << "nor does the screen's own, which was never covered";
    Press(Key::Left);
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "Plus") << "opened again";
    Press(Key::Left);
    ASSERT_EQ(Focused(), "Close");
    popup.SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Item") << "back to the button that opened it";
}

// A winding way of buttons (a level map) is walked along its links; a link to a button that cannot take the
// focus falls back to the nearest one that way.
TEST_F(UiFocusTest, LinksUpAndDownLeadAlongTheWayOverTheNearestButton) {
    UiButton& one = Button(*canvas, "One", {-200, -300});
    UiButton& two = Button(*canvas, "Two", {200, -100});
    UiButton& three = Button(*canvas, "Three", {-200, 100});
    Button(*canvas, "Beside", {-200, -120}, {100, 60});
    one.node().GetComponent<UiFocusable>()->first = true;
    one.node().GetComponent<UiFocusable>()->up = two;
    two.node().GetComponent<UiFocusable>()->up = three;
    two.node().GetComponent<UiFocusable>()->down = one;
    three.node().GetComponent<UiFocusable>()->down = two;
    Press(Key::Up);
    ASSERT_EQ(Focused(), "One");
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Two") << "along the way, not to the nearer Beside";
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Three");
    Press(Key::Down);
    EXPECT_EQ(Focused(), "Two");
    Press(Key::Down);
    EXPECT_EQ(Focused(), "One");
    two.interactable = false;  // a locked level
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Beside");
    EXPECT_EQ(UiNavigator::Neighbour(one, FocusStep::Right, UiNavigator::Targets()), nullptr)
        << "nothing but the locked one lies to the right";
}

TEST_F(UiFocusTest, AModalOverlayIsWalkedEvenThoughItBlocksTheGamesKeys) {
    Button(*canvas, "Under", {0, 0});
    Node& overlay = canvas->CreateChild("Overlay");
    overlay.AddComponent<UiRect>(Vec2{720, 1280});
    Button(overlay, "AdClose", {250, 420}).node().GetComponent<UiFocusable>()->back = true;
    Modal::Open(overlay);
    Press(Key::Down);
    EXPECT_EQ(Focused(), "AdClose");
    Press(Key::Escape);
    EXPECT_EQ(clicked, "AdClose ");
}

TEST_F(UiFocusTest, ATouchHidesTheFocusAndNothingWalkableLeavesTheKeysAlone) {
    UiButton& only = Button(*canvas, "Only", {0, 0});
    EXPECT_TRUE(UiNavigator::Walking());
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Only");
    Input::FeedTouchDown(0, {10, 10});
    Frame();
    EXPECT_EQ(Focused(), "none");
    Input::FeedTouchUp(0, {10, 10});
    Frame();
    only.node().GetComponent<UiFocusable>()->walk = false;  // a play HUD's button
    EXPECT_FALSE(UiNavigator::Walking());
    Press(Key::Up);
    EXPECT_EQ(Focused(), "none");
}

TEST_F(UiFocusTest, AScrollViewBringsTheFocusedButtonToTheMiddle) {
    Node& view = canvas->CreateChild("Map");
    view.AddComponent<UiRect>(Vec2{720, 1280});
    auto& scroll = view.AddComponent<UiScroll>();
    Node& content = view.CreateChild("Content");
    content.AddComponent<UiRect>(Vec2{720, 4000});
    content.SetLocalPosition({0, 1360, 0});  // scrolled to its bottom
    scroll.content = &content;
    scroll.minY = -1360;
    scroll.maxY = 1360;
    for (int i = 0; i < 6; ++i)
        Button(content, "Level" + std::to_string(i + 1), {0, -1800.0f + 700.0f * static_cast<float>(i)});
    Press(Key::Up);
    ASSERT_EQ(Focused(), "Level2") << "nearest the middle of the view";
    for (int i = 0; i < 3; ++i) Press(Key::Up);
    EXPECT_EQ(Focused(), "Level5");
    EXPECT_NEAR(content.localPosition().y, -1000, 1e-3f) << "the map followed the focus";
    Press(Key::Up);
    EXPECT_EQ(Focused(), "Level6");
    EXPECT_NEAR(content.localPosition().y, -1360, 1e-3f) << "no further than the map's end";
}

TEST_F(UiFocusTest, TheFrameSurroundsTheFocusedButtonAndFollowsItsSize) {
    UiButton& b = Button(*canvas, "Big", {100, -200}, {300, 120});
    Press(Key::Up);
    ASSERT_EQ(Focused(), "Big");
    auto frameBounds = [&] {
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (auto& ch : navigator->node().children()) {
            EXPECT_TRUE(ch->activeSelf());
            auto* r = ch->GetComponent<UiRect>();
            Vec2 a = ch->TransformPoint({r->Min().x, r->Min().y, 0}).xy() / Canvas::kWorldPerUnit;
            Vec2 z = ch->TransformPoint({r->Max().x, r->Max().y, 0}).xy() / Canvas::kWorldPerUnit;
            lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
            hi = {std::max(hi.x, z.x), std::max(hi.y, z.y)};
        }
        return std::pair{lo, hi};
    };
    const float out = navigator->margin + navigator->thickness + navigator->edge;
    auto [lo, hi] = frameBounds();
    EXPECT_NEAR(lo.x, 100 - 150 - out, 0.01f);
    EXPECT_NEAR(hi.x, 100 + 150 + out, 0.01f);
    EXPECT_NEAR(lo.y, -200 - 60 - out, 0.01f);
    EXPECT_NEAR(hi.y, -200 + 60 + out, 0.01f);
    b.node().SetLocalScale(1.1f);  // a press animation grows the button; the frame goes with it
    Frame();
    std::tie(lo, hi) = frameBounds();
    EXPECT_NEAR(hi.x - lo.x, 330 + 2 * out, 0.01f);
    b.node().SetActive(false);
    Frame();
    for (auto& ch : navigator->node().children()) EXPECT_FALSE(ch->activeSelf());
}

}  // namespace
}  // namespace engine
