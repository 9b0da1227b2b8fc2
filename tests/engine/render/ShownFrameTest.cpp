// When the window may keep what it shows: only a draw list identical, picture for picture, to the last one.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ShownFrame.h"
#include "tests/ReadableNames.h"

namespace engine::render {
namespace {

// A two by two picture with two opaque pixels, one half transparent and one fully clear. The last
// argument is the row length in bytes: 2 pixels of 4 bytes make 8.
raster::Image Picture() {
    raster::Image img;
    uint32_t px[4] = {0xFFFF0000u, 0xFF00FF00u, 0x80000080u, 0};
    raster::FromStraightArgb(img, px, 2, 2, 8);
    return img;
}

// Item 0 is the sky, which sets no picture, and item 1 is the button. The rows of kChanges reach
// into the list by these indexes, so the order must stay. The list holds the button's address, so
// the image has to outlive it.
DrawList Menu(const raster::Image& button) {
    DrawList list;
    list.width = 540;
    list.height = 960;
    list.viewport = {0, 0, 540, 960};
    list.background = {0.1f, 0.1f, 0.2f, 1};
    DrawItem sky;
    sky.quad = {0, 0, 540, 0, 0, 960};
    list.items.push_back(sky);
    DrawItem b;
    b.picture = &button;
    b.quad = {200, 400, 140, 0, 0, 60};
    list.items.push_back(b);
    return list;
}

struct Change {
    const char* name;
    void (*apply)(DrawList&, raster::Image&);
    bool unchanged;
};
// googletest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class ShownFrameTest : public ::testing::TestWithParam<Change> {};

TEST_P(ShownFrameTest, OnlyTheSameListLeavesTheWindowAsItIs) {
    raster::Image button = Picture();
    ShownFrame shown;
    DrawList first = Menu(button);
    EXPECT_FALSE(shown.Unchanged(first)) << "nothing was shown yet";
    shown.Remember(first);
    DrawList next = Menu(button);
    // Both lists point at the same button object, so a change to the picture itself leaves the
    // pointer equal. ThePictureMadeAgain therefore fails if only addresses are compared.
    GetParam().apply(next, button);
    EXPECT_EQ(shown.Unchanged(next), GetParam().unchanged);
}

// The steps are kept tiny, such as 0.01 on ox or 0.99 for alpha, so a comparison with a generous
// tolerance would fail here.
const Change kChanges[] = {
    {"NothingMoved", [](DrawList&, raster::Image&) {}, true},
    {"AButtonMovedALittle", [](DrawList& l, raster::Image&) { l.items[1].quad.ox += 0.01f; }, false},
    {"TheSkyScrolled", [](DrawList& l, raster::Image&) { l.items[0].quad.v0 = 0.001f; }, false},
    {"AFadeStep", [](DrawList& l, raster::Image&) { l.items[1].tint.a = 0.99f; }, false},
    {"AnAdditiveFlash", [](DrawList& l, raster::Image&) { l.items[1].blend = raster::Blend::Add; }, false},
    {"OneMoreSpark", [](DrawList& l, raster::Image&) { l.items.push_back(l.items[0]); }, false},
    {"ThePictureMadeAgain", [](DrawList&, raster::Image& b) { b.UpdateOpaque(); }, false},
    {"AnotherBackground", [](DrawList& l, raster::Image&) { l.background.r = 0.5f; }, false},
    {"ANewWindowSize", [](DrawList& l, raster::Image&) { l.height = 1280; }, false},
    {"ALetterboxedView", [](DrawList& l, raster::Image&) { l.viewport.x = 10; }, false},
};
INSTANTIATE_TEST_SUITE_P(Changes, ShownFrameTest, ::testing::ValuesIn(kChanges), testing_names::ByName());

TEST(ShownFrame, ALostWindowIsDrawnAgain) {
    raster::Image button = Picture();
    ShownFrame shown;
    // The list is a temporary that is gone after this statement, so the next check can only pass
    // from what ShownFrame has kept for itself.
    shown.Remember(Menu(button));
    EXPECT_TRUE(shown.Unchanged(Menu(button)));
    shown.Forget();
    EXPECT_FALSE(shown.Unchanged(Menu(button)));
}

}  // namespace
}  // namespace engine::render
