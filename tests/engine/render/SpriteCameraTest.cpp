// Sprite sizes read from file headers (no video, no decoding), loading by logical path, and the camera's
// screen mapping and letterbox.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/ImageSize.h"
#include "engine/render/Sprite.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

struct SvgCase {
    const char* name;
    const char* text;
    float w, h;  // 0 when an error is expected
    // A fragment the message must contain; rows that succeed leave it empty and it is not looked
    // at.
    const char* error;
};

// Units resolve at 96 pixels to the inch: 2in gives 192, and 72pt is one inch, so 96. With only
// width 30 and a 60 by 40 box, the height is 30 * 40 / 60 = 20. The prolog row hides a 1 by 1 svg
// in a comment, which a plain search for the tag would wrongly pick up.
const SvgCase kSvgCases[] = {
    {"plain", R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="60"></svg>)", 80, 60, ""},
    {"prolog and viewBox only",
     "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> -->\n<!DOCTYPE svg>\n"
     "<svg viewBox='0 0 720 1280'><rect/></svg>",
     720, 1280, ""},
    {"absolute units", R"(<svg width="2in" height="72pt"/>)", 192, 96, ""},
    {"percent falls back on the box", R"(<svg width="100%" height="100%" viewBox="0,0,50,40"/>)", 50, 40, ""},
    {"one length keeps the proportions", R"(<svg width="30" viewBox="0 0 60 40"/>)", 30, 20, ""},
    {"attribute names are whole", R"(<svg stroke-width="3" data-height="9" width="12" height="8"/>)", 12, 8,
     ""},
    {"not an svg", "<html><body/></html>", 0, 0, "root element is <html>"},
    {"bad width", R"(<svg width="wide" height="10"/>)", 0, 0, "width"},
    {"no size at all", "<svg><rect/></svg>", 0, 0, "neither width and height nor a viewBox"},
    {"empty box", R"(<svg viewBox="0 0 0 10"/>)", 0, 0, "viewBox"},
    {"unclosed", "<svg width=\"1\"", 0, 0, "not closed"},
};

TEST(SpriteSize, SvgRootElement) {
    for (const SvgCase& c : kSvgCases) {
        SCOPED_TRACE(c.name);
        std::string err;
        auto size = render::SvgSize(c.text, err);
        // A width above zero marks a row that must succeed; error rows carry 0.
        if (c.w > 0) {
            ASSERT_TRUE(size.has_value()) << err;
            EXPECT_NEAR(size->x, c.w, 1e-3);
            EXPECT_NEAR(size->y, c.h, 1e-3);
        } else {
            EXPECT_FALSE(size.has_value());
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        }
    }
}

TEST(SpriteSize, SvgCutShort) {
    // Two elements, svg and g, are still open at the end of this text, so each row decides how the
    // file finishes. Taking 8 characters off leaves it ending in d="M0 0, inside an open attribute
    // value.
    const std::string open = R"(<?xml version="1.0"?><svg width="60" height="60"><g><path d="M0 0 L9 9"/>)";
    struct Case {
        const char* name;
        std::string file;
        bool whole;
    } cases[] = {
        {"closed", open + "</g></svg>\n", true},
        {"comment after", open + "</g></svg >\n<!-- made by hand -->\n", true},
        {"closes itself", R"(<svg width="9" height="9"/>)", true},
        {"namespaced", R"(<s:svg width="9" height="9"><s:rect/></s:svg>)", true},
        {"cut in a path", open.substr(0, open.size() - 8), false},
        {"cut after an element", open, false},
        {"cut in the closing tag", open + "</g></sv", false},
        {"text after the root", open + "</g></svg>trailing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(render::SvgWhole(c.file, c.file, err), c.whole) << err;
        if (!c.whole) {
            EXPECT_NE(err.find("cut short"), std::string::npos) << err;
        }
    }
}

class SpriteLoadTest : public EngineFixture {
  protected:
    // The two directories are members, so they already exist when this body runs. Their order here
    // is the search order: first before second.
    SpriteLoadTest() {
        Assets::SetRoots({first.path(), second.path()});
        Sprite::ClearCache();
    }
    // The sprite cache is static and outlives a test, so a sprite left in it could answer for the
    // same logical path in the next one.
    ~SpriteLoadTest() override { Sprite::ClearCache(); }

    // A real PNG, written by the image library, so the header is what any encoder produces.
    void WritePng(const TempDir& dir, const std::string& rel, int w, int h) {
        auto p = dir.path() / rel;
        // The relative name carries a folder, such as sprites/, which must exist before the image
        // library can write into it.
        std::filesystem::create_directories(p.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // A failed ASSERT leaves only this helper, and the calling test runs on, already marked as
        // failed.
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(IMG_SavePNG(s, p.string().c_str()), 0);
        SDL_FreeSurface(s);
    }

    TempDir first, second;
};

TEST_F(SpriteLoadTest, PngSizeComesFromTheHeader) {
    WritePng(first, "sprites/chip.png", 13, 7);
    auto s = Sprite::Load("sprites/chip");
    ASSERT_TRUE(s->valid());
    EXPECT_FALSE(s->isVector());
    EXPECT_EQ(s->nativeSize(), (Vec2{13, 7}));
    // 13 pixels become 0.13 world units, which is 100 pixels to the unit.
    EXPECT_NEAR(s->worldSize().x, 0.13f, 1e-6);
}

// For a, the first root has only a PNG and the second an SVG, and the 4 by 4 PNG wins: root order
// counts before format. For b, both formats lie in the first root and the 5 by 6 SVG wins. The
// sizes all differ between rivals, so the size tells which file was read.
TEST_F(SpriteLoadTest, FirstRootHoldingEitherFormatWinsAndSvgBeforePngInARoot) {
    WritePng(first, "sprites/a.png", 4, 4);
    second.Write("sprites/a.svg", R"(<svg width="9" height="9"/>)");
    first.Write("sprites/b.svg", R"(<svg width="5" height="6"/>)");
    WritePng(first, "sprites/b.png", 4, 4);
    EXPECT_EQ(Sprite::Load("sprites/a")->nativeSize(), (Vec2{4, 4}));
    auto b = Sprite::Load("sprites/b");
    EXPECT_TRUE(b->isVector());
    EXPECT_EQ(b->nativeSize(), (Vec2{5, 6}));
}

TEST_F(SpriteLoadTest, BadPicturesGiveOneErrorNamingTheFile) {
    first.Write("sprites/broken.png", "GIF89a not a png at all, long enough to have a header");
    first.Write("sprites/plain.svg", "<svg/>");
    // A path of a million points and a gradient of a hundred thousand stops: refused by their size before
    // the picture reader could stall on them.
    std::string points = R"(<svg width="10" height="10"><path d="M0 0)";
    while (points.size() <= kMaxSvgBytes) points += " L1 1 L2 2 L3 3 L4 4";
    // The loop stops at the first size above the limit and adds 20 characters a turn, so with the
    // closing 9 the file passes 1048576 by at most 29 bytes. That is why the expected message can
    // begin its byte count with 1048.
    first.Write("sprites/points.svg", points + R"("/></svg>)");
    std::string stops = R"(<svg width="10" height="10"><linearGradient id="g">)";
    // Each stop is 38 characters, so 100000 of them make 3.8 million bytes, well over the limit.
    for (int i = 0; i < 100000; ++i) stops += R"(<stop offset="0.5" stop-color="#fff"/>)";
    first.Write("sprites/stops.svg", stops + "</linearGradient></svg>");
    first.Write("sprites/vast.svg", R"(<svg width="100000" height="10"/>)");
    struct Case {
        // Logical paths carry no extension. The messages name the file that was tried, and for a
        // picture found in no root that is the .svg name.
        const char* logical;
        const char* named;
    } cases[] = {{"sprites/none", "sprites/none.svg"},
                 {"sprites/broken", "sprites/broken.png"},
                 {"sprites/plain", "sprites/plain.svg"},
                 {"sprites/points", "sprites/points.svg: 1048"},
                 {"sprites/stops", "bytes, above the 1048576 an SVG picture may hold; drawn as a stand-in"},
                 {"sprites/vast", "100000x10 pixels, above the 8192 a picture may measure"},
                 {"../escape", "../escape.svg"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.logical);
        // A new capture for each row, so the count of one belongs to this picture alone.
        LogCapture log;
        // A failed load still returns a sprite that can be asked valid(), not a null pointer.
        auto s = Sprite::Load(c.logical);
        EXPECT_FALSE(s->valid());
        EXPECT_EQ(log.Errors(), 1);
        EXPECT_TRUE(log.Contains(c.named)) << log.Text();
        // Cached: the same sprite again, and no second message.
        EXPECT_EQ(Sprite::Load(c.logical), s);
        EXPECT_EQ(log.Errors(), 1);
    }
}

TEST_F(SpriteLoadTest, WhiteIsAlwaysThere) {
    auto w = Sprite::White();
    EXPECT_TRUE(w->valid());
    Sprite::ClearCache();
    // The same object must come back after the cache was emptied, so White does not depend on what
    // ClearCache drops.
    EXPECT_EQ(Sprite::White(), w);
}

// ---- Camera
// ------------------------------------------------------------------------------------------------------

TEST(CameraLetterbox, LargestCentredAreaOfTheAspect) {
    // The aspect 0.5625 is 9 to 16. In a 1000 by 1000 window the full height allows a width of
    // 1000 * 0.5625 = 562.5, and half of the remaining 437.5 gives the left bar of 218.75. At 540
    // by 1200 the width is the limit: 540 / 0.5625 = 960 high, with bars of 120.
    struct Case {
        float w, h;
        Viewport expect;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},     // exact
        {1080, 960, {270, 0, 540, 960}},  // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // tall: bars above and below
        {1000, 1000, {218.75f, 0, 562.5f, 1000}},
    };
    for (auto& c : cases) {
        Viewport v = Camera::Letterbox(c.w, c.h, 0.5625f);
        EXPECT_NEAR(v.x, c.expect.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(v.y, c.expect.y, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(v.w, c.expect.w, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(v.h, c.expect.h, 1e-3) << c.w << "x" << c.h;
    }
}

class CameraTest : public EngineFixture {
  protected:
    // The screen size is static and survives the camera, so it is put back for the tests that
    // follow.
    ~CameraTest() override { Camera::SetScreenSize(540, 960); }
};

TEST_F(CameraTest, ScreenAndWorldMapBothWaysInsideTheLetterbox) {
    Node& n = Root("Main Camera");
    Camera& cam = n.AddComponent<Camera>();
    Camera::SetScreenSize(1000, 1000);
    // The picture's corners are the play field's corners.
    Vec3 tl = cam.ScreenToWorld({218.75f, 0});
    // The top left of the picture is x -3.6 and y +6.4: world y grows upwards while screen y grows
    // downwards. The right edge is at 218.75 + 562.5 = 781.25.
    EXPECT_NEAR(tl.x, -3.6f, 1e-4);
    EXPECT_NEAR(tl.y, 6.4f, 1e-4);
    Vec2 br = cam.WorldToScreen({3.6f, -6.4f, 0});
    EXPECT_NEAR(br.x, 781.25f, 1e-3);
    EXPECT_NEAR(br.y, 1000, 1e-3);

    n.SetPosition({1, -2, -10});
    // The first point lies in the left bar and the last outside the window altogether. Both must
    // survive the round trip, so the mapping may not clamp to the picture.
    for (Vec2 p : {Vec2{0, 0}, Vec2{500, 500}, Vec2{300.5f, 990}, Vec2{-20, 1200}}) {
        Vec3 w = cam.ScreenToWorld(p);
        Vec2 back = cam.WorldToScreen(w);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // The window's centre shows the camera node's own position, here 1, -2.
    Vec3 mid = cam.ScreenToWorld({500, 500});
    EXPECT_NEAR(mid.x, 1, 1e-4);
    EXPECT_NEAR(mid.y, -2, 1e-4);
}

TEST_F(CameraTest, MainIsTheLastActivatedStillActive) {
    // This holds only if no camera from an earlier test is still registered.
    EXPECT_EQ(Camera::Main(), nullptr);
    Node& a = Root("A");
    Camera& ca = a.AddComponent<Camera>();
    Node& b = Root("B");
    Camera& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &cb);
    b.SetActive(false);
    EXPECT_EQ(Camera::Main(), &ca);
    // Switching b on again counts as a new activation, so it takes over from a.
    b.SetActive(true);
    EXPECT_EQ(Camera::Main(), &cb);
    b.Destroy();
    // The check waits for a whole frame after Destroy, so nothing is claimed about what Main
    // returns in between.
    Frame();
    EXPECT_EQ(Camera::Main(), &ca);
}

}  // namespace
}  // namespace engine::test
