// Whole frames drawn headless into a PNG, then read back: where pictures land, what is on top, how UI widgets
// look in their states, and that the window and offscreen paths draw the same pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

struct Rgb {
    int r, g, b;
};

std::string Square(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") +
           R"(<rect width="100" height="100" fill=")" + fill + R"("/></svg>)";
}

class Picture {
  public:
    explicit Picture(const std::string& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (raw) {
            s_.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
            SDL_FreeSurface(raw);
        }
    }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb At(int x, int y) const {
        uint32_t p = static_cast<const uint32_t*>(s_->pixels)[y * (s_->pitch / 4) + x];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }

  private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> s_;
};

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

constexpr Rgb kBackground{0, 0, 128};

class RenderTest : public EngineFixture {
  protected:
    RenderTest() {
        Assets::SetRoots({assets.path()});
        Sprite::ClearCache();
        Renderer::SetOffscreenSize(540, 960);
        assets.Write("sprites/red.svg", Square("#ff0000"));
        assets.Write("sprites/green.svg", Square("#00ff00"));
        assets.Write("sprites/grey.svg", Square("#808080"));
        assets.Write("sprites/halves.svg",
                     R"(<svg width="100" height="100"><rect width="50" height="100" fill="#f00"/>)"
                     R"(<rect x="50" width="50" height="100" fill="#00f"/></svg>)");
        Node& cam = Root("Main Camera");
        cam.AddComponent<Camera>().background = {0, 0, 128 / 255.0f, 1};
    }
    void TearDown() override {
        Renderer::Shutdown();
        Sprite::ClearCache();
        EngineFixture::TearDown();
    }

    // World point to the pixel of a 540 x 960 picture: 75 pixels a unit, the origin in the middle.
    static int Px(float x) { return static_cast<int>(270 + 75 * x); }
    static int Py(float y) { return static_cast<int>(480 - 75 * y); }

    SpriteView& Sprite(const std::string& name, Vec2 at, int layer = 0, int order = 0) {
        Node& n = Root(name);
        n.SetPosition(Vec3(at));
        return n.AddComponent<SpriteView>(engine::Sprite::Load("sprites/" + name), layer, order);
    }

    Node& Canvas(int sortingOrder = 0) {
        Node& c = Root("Canvas");
        c.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
        c.AddComponent<UiRect>(Vec2{720, 1280});
        c.SetLocalScale(engine::Canvas::kWorldPerUnit);
        return c;
    }
    // A UI child at canvas units `at` (centre), `size` large, with a solid image of `color`.
    static UiImage& Panel(Node& parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
        Node& n = parent.CreateChild(name);
        n.SetLocalPosition(Vec3(at));
        n.AddComponent<UiRect>(size);
        auto& img = n.AddComponent<UiImage>(engine::Sprite::White());
        img.color = color;
        return img;
    }

    Picture Shot() {
        auto file = (assets.path() / "shot.png").string();
        EXPECT_TRUE(Renderer::SaveScreenshot(file));
        return Picture(file);
    }

    TempDir assets;
};

TEST_F(RenderTest, SpritesLandWhereTheCameraSeesThem) {
    Sprite("red", {-2, 3});
    // A PNG one unit (100 pixels) across, half of it clear.
    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 50, 100};
    SDL_FillRect(png, &left, SDL_MapRGBA(png->format, 255, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(png, (assets.path() / "sprites/yellow.png").string().c_str()), 0);
    SDL_FreeSurface(png);
    Sprite("yellow", {2, -3});
    Node& cam = *scene().FindPath("Main Camera");
    Picture a = Shot();
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.w(), 540);
    EXPECT_EQ(a.h(), 960);
    EXPECT_TRUE(Near(a.At(Px(-2), Py(3)), {255, 0, 0}));
    EXPECT_TRUE(Near(a.At(Px(-2 + 0.45f), Py(3 - 0.45f)), {255, 0, 0}));  // inside the unit square
    EXPECT_TRUE(Near(a.At(Px(-2 + 0.6f), Py(3)), kBackground));
    EXPECT_TRUE(Near(a.At(Px(0), Py(0)), kBackground));
    EXPECT_TRUE(Near(a.At(Px(1.8f), Py(-3)), {255, 255, 0}));
    EXPECT_TRUE(Near(a.At(Px(2.2f), Py(-3)), kBackground));

    // The camera moves, the square moves the other way on screen.
    cam.SetPosition({-2, 3, -10});
    Picture b = Shot();
    EXPECT_TRUE(Near(b.At(270, 480), {255, 0, 0}));
    EXPECT_TRUE(Near(b.At(Px(-2), Py(3)), kBackground));
}

TEST_F(RenderTest, LayerThenOrderThenTreeOrderDecideWhatIsOnTop) {
    struct Case {
        const char* name;
        int redLayer, redOrder, greenLayer, greenOrder;
        Rgb top;
    } cases[] = {
        {"later in the tree on top", 0, 0, 0, 0, {0, 255, 0}},
        {"order beats the tree", 0, 1, 0, 0, {255, 0, 0}},
        {"layer beats order", 1, -5, 0, 9, {255, 0, 0}},
        {"lower layer under", -1, 50, 0, 0, {0, 255, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteView& red = Sprite("red", {0, 0}, c.redLayer, c.redOrder);
        SpriteView& green = Sprite("green", {0.3f, 0}, c.greenLayer, c.greenOrder);
        Picture p = Shot();
        EXPECT_TRUE(Near(p.At(Px(0.1f), Py(0)), c.top));
        red.node().Destroy();
        green.node().Destroy();
        Frame();
    }
}

TEST_F(RenderTest, OnlyActiveNodesWithEnabledDrawablesAreDrawn) {
    SpriteView& a = Sprite("red", {-2, 0});
    SpriteView& b = Sprite("red", {0, 0});
    Node& parent = Root("Parent");
    Node& child = parent.CreateChild("Child");
    child.SetPosition({2, 0, 0});
    child.AddComponent<SpriteView>(engine::Sprite::Load("sprites/red"));
    a.node().SetActive(false);
    b.enabled = false;
    parent.SetActive(false);
    Picture p = Shot();
    for (float x : {-2.0f, 0.0f, 2.0f}) EXPECT_TRUE(Near(p.At(Px(x), Py(0)), kBackground)) << x;
    parent.SetActive(true);
    EXPECT_TRUE(Near(Shot().At(Px(2), Py(0)), {255, 0, 0}));
}

TEST_F(RenderTest, TransformFlipAndTintApply) {
    // A bar two units wide, turned upright by its parent and doubled in height by its own scale.
    Node& holder = Root("Holder");
    holder.SetLocalRotation(90);
    Node& bar = holder.CreateChild("Bar");
    bar.SetLocalScale({1, 2, 1});
    auto& sv = bar.AddComponent<SpriteView>(engine::Sprite::Load("sprites/green"));
    sv.size = {2, 0.2f};
    // Halves, mirrored: blue on the left.
    SpriteView& halves = Sprite("halves", {-2.5f, 4});
    halves.flipX = true;
    // Half-transparent red over the blue background.
    SpriteView& tinted = Sprite("grey", {2.5f, 4});
    tinted.sprite = engine::Sprite::White();
    tinted.size = {1, 1};
    tinted.color = {1, 0, 0, 0.5f};

    Picture p = Shot();
    EXPECT_TRUE(Near(p.At(Px(0), Py(0.8f)), {0, 255, 0}));
    EXPECT_TRUE(Near(p.At(Px(0.15f), Py(0)), {0, 255, 0}));  // 0.4 wide after the scale
    EXPECT_TRUE(Near(p.At(Px(0.3f), Py(0)), kBackground));
    EXPECT_TRUE(Near(p.At(Px(-2.8f), Py(4)), {0, 0, 255}));
    EXPECT_TRUE(Near(p.At(Px(-2.2f), Py(4)), {255, 0, 0}));
    EXPECT_TRUE(Near(p.At(Px(2.5f), Py(4)), {128, 0, 64}));
}

TEST_F(RenderTest, TexturedQuadsTileAndScrollWithWrapAround) {
    struct Case {
        const char* name;
        Vec2 size, offset, tiling;
        Rgb left, right;  // at a quarter and three quarters across (of the first and last tile)
    } cases[] = {
        {"as drawn", {4, 2}, {0, 0}, {1, 1}, {255, 0, 0}, {0, 0, 255}},
        {"half a picture on, wrapped", {4, 2}, {0.5f, 0}, {1, 1}, {0, 0, 255}, {255, 0, 0}},
        {"a whole number of turns changes nothing", {4, 2}, {-3, 7.25f}, {1, 1}, {255, 0, 0}, {0, 0, 255}},
        {"twice across", {4, 2}, {0, 0}, {2, 1}, {255, 0, 0}, {0, 0, 255}},
        // 240 pixels square: one texel a pixel, the picture copied rather than filtered.
        {"copied, wrapped", {3.2f, 3.2f}, {0.5f, 0.25f}, {1, 1}, {0, 0, 255}, {255, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node& n = Root("Sky");
        auto& q = n.AddComponent<QuadView>();
        q.size = c.size;
        q.material = std::make_shared<Material>();
        q.material->texture = engine::Sprite::Load("sprites/halves");
        q.material->offset = c.offset;
        q.material->tiling = c.tiling;
        Picture p = Shot();
        float tile = c.size.x / c.tiling.x, x0 = -c.size.x / 2;
        EXPECT_TRUE(Near(p.At(Px(x0 + tile * 0.25f), Py(0.5f)), c.left));
        EXPECT_TRUE(Near(p.At(Px(-x0 - tile * 0.25f), Py(-0.5f)), c.right));
        EXPECT_TRUE(Near(p.At(Px(-x0 + 0.2f), Py(0)), kBackground));
        n.Destroy();
        Frame();
    }
}

TEST_F(RenderTest, CanvasTextAndButtonsInTheirStates) {
    Node& canvas = Canvas();
    // Text at canvas (0, 300): world (0, 3).
    Node& label = canvas.CreateChild("Score");
    label.SetLocalPosition({0, 300, 0});
    label.AddComponent<UiRect>(Vec2{400, 100});
    auto& text = label.AddComponent<UiText>("HELLO", 60);
    text.color = {1, 1, 0, 1};
    text.outlineWidth = 3;

    Color green{0, 1, 0, 1};
    auto& plain = Panel(canvas, "Play", {-200, -300}, {160, 100}, green);
    plain.node().AddComponent<UiButton>();
    auto& pressed = Panel(canvas, "Shop", {0, -300}, {160, 100}, green);
    pressed.node().AddComponent<UiButton>().SetPressed(true);
    auto& off = Panel(canvas, "Next", {200, -300}, {160, 100}, green);
    off.node().AddComponent<UiButton>().interactable = false;
    auto& swapped = Panel(canvas, "Back", {200, -500}, {160, 100}, {1, 1, 1, 1});
    auto& sb = swapped.node().AddComponent<UiButton>();
    sb.interactable = false;
    sb.disabledSprite = engine::Sprite::Load("sprites/red");
    auto& bar = Panel(canvas, "Bar", {-200, -500}, {200, 60}, {1, 1, 1, 1});
    bar.fillAmount = 0.5f;

    Picture p = Shot();
    int lit = 0;
    for (int y = Py(3.5f); y < Py(2.5f); ++y)
        for (int x = Px(-2); x < Px(2); ++x) {
            Rgb c = p.At(x, y);
            lit += c.r > 200 && c.g > 200 && c.b < 60;
        }
    EXPECT_GT(lit, 300) << "yellow text pixels in the label's rect";
    EXPECT_TRUE(Near(p.At(Px(0), Py(2.2f)), kBackground));  // nothing below the label

    EXPECT_TRUE(Near(p.At(Px(-2), Py(-3)), {0, 255, 0}));
    EXPECT_TRUE(Near(p.At(Px(0), Py(-3)), {0, 204, 0}));  // pressed: 0.8
    // Disabled: green x (0.55, 0.55, 0.6, 0.85) over the background.
    EXPECT_TRUE(Near(p.At(Px(2), Py(-3)), {0, 119, 19}));
    EXPECT_TRUE(Near(p.At(Px(2), Py(-5)), {255, 0, 0}));  // its disabled picture instead
    // A bar half full: drawn from the left.
    EXPECT_TRUE(Near(p.At(Px(-2.5f), Py(-5)), {255, 255, 255}));
    EXPECT_TRUE(Near(p.At(Px(-1.6f), Py(-5)), kBackground));
}

TEST_F(RenderTest, TextSitsInItsRectByItsAlignment) {
    struct Case {
        TextAlign align;
        TextVAlign valign;
        bool left, top;  // where the middle of the drawn text falls in the rect
    } cases[] = {
        {TextAlign::Left, TextVAlign::Top, true, true},
        {TextAlign::Right, TextVAlign::Bottom, false, false},
        {TextAlign::Left, TextVAlign::Bottom, true, false},
        {TextAlign::Right, TextVAlign::Top, false, true},
    };
    Node& canvas = Canvas();
    for (auto& c : cases) {
        // A rect of 600 x 400 canvas units about the middle of the screen: 450 x 300 pixels.
        Node& n = canvas.CreateChild("Label");
        n.AddComponent<UiRect>(Vec2{600, 400});
        auto& t = n.AddComponent<UiText>("Hi", 40);
        t.align = c.align;
        t.valign = c.valign;
        Picture p = Shot();
        double sx = 0, sy = 0;
        int lit = 0;
        for (int y = 330; y < 630; ++y)
            for (int x = 45; x < 495; ++x)
                if (p.At(x, y).r > 200) sx += x, sy += y, ++lit;
        ASSERT_GT(lit, 50);
        EXPECT_EQ(sx / lit < 270, c.left) << sx / lit;
        EXPECT_EQ(sy / lit < 480, c.top) << sy / lit;
        n.Destroy();
        Frame();
    }
}

// A number that fits its rect's width on one line, and wrapped words that fit its height: asked to, the text
// shrinks until all of it lies inside the rect, as large as fits; otherwise it runs over.
TEST_F(RenderTest, TextTooLargeForItsRectShrinksIntoItWhenAskedTo) {
    struct Case {
        const char* text;
        Vec2 rect;      // canvas units about the middle; a pixel is 4/3 of one
        bool byHeight;  // fitHeight (wrapped lines) rather than fitWidth (one line)
        bool fit;       // asked to fit
    } cases[] = {
        // 150 x 45 pixels, too narrow for ten digits at 30 pixels.
        {"1234567890", {200, 60}, false, false},
        {"1234567890", {200, 60}, false, true},
        // 300 x 75 pixels, which four lines at 30 pixels overrun.
        {"KEEP YOUR FINGER ON THE SHIP AND LIFT IT TO SLOW DOWN TIME", {400, 100}, true, false},
        {"KEEP YOUR FINGER ON THE SHIP AND LIFT IT TO SLOW DOWN TIME", {400, 100}, true, true},
    };
    Node& canvas = Canvas();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.byHeight ? " by height" : " by width") +
                     (c.fit ? "" : ", not"));
        Node& n = canvas.CreateChild("Label");
        n.AddComponent<UiRect>(c.rect);
        auto& t = n.AddComponent<UiText>(c.text, 40);
        t.color = {1, 1, 1, 1};
        t.outlineWidth = 3;
        t.fitWidth = c.fit && !c.byHeight;
        t.fitHeight = c.fit && c.byHeight;
        Picture p = Shot();
        int top = 960, bottom = -1, left = 540, right = -1;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x)
                if (p.At(x, y).r > 200)
                    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                    right = std::max(right, x);
        ASSERT_GE(bottom, top) << "the text is drawn";
        const float halfW = c.rect.x * 0.375f, halfH = c.rect.y * 0.375f;
        const bool inside =
            left >= 270 - halfW && right <= 270 + halfW && top >= 480 - halfH && bottom <= 480 + halfH;
        EXPECT_EQ(inside, c.fit) << "drawn over rows " << top << " to " << bottom << ", columns " << left
                                 << " to " << right;
        if (c.fit) {
            const float filled = c.byHeight ? (bottom - top) / (2 * halfH) : (right - left) / (2 * halfW);
            EXPECT_GT(filled, 0.6f) << "as large as fits";
        }
        n.Destroy();
        Frame();
    }
}

TEST_F(RenderTest, UiFollowsNodeScaleAndRotationAndCanvasesStackBySortingOrder) {
    Node& top = Canvas(5);
    Panel(top, "Front", {0, 0}, {100, 100}, {1, 0, 0, 1});
    Node& under = Canvas(1);  // later in the tree, lower order: underneath
    auto& wide = Panel(under, "Wide", {0, 0}, {100, 100}, {0, 1, 0, 1});
    wide.node().SetLocalScale({3, 1, 1});
    auto& turned = Panel(under, "Turned", {0, 300}, {300, 20}, {1, 1, 1, 1});
    turned.node().SetLocalRotation(90);

    Picture p = Shot();
    EXPECT_TRUE(Near(p.At(Px(0), Py(0)), {255, 0, 0}));
    EXPECT_TRUE(Near(p.At(Px(1.2f), Py(0)), {0, 255, 0}));
    EXPECT_TRUE(Near(p.At(Px(0), Py(4.2f)), {255, 255, 255}));
    EXPECT_TRUE(Near(p.At(Px(0.6f), Py(3)), kBackground));
}

TEST_F(RenderTest, ParticlesAreDrawnWithTheirColourAndAdditiveBlend) {
    Node& n = Root("Sparks");
    n.SetPosition({0, -3, 0});
    auto& ps = n.AddComponent<Particles>();
    ps.emissionRate = 0;
    ps.speedMin = ps.speedMax = 0;
    ps.sprite = engine::Sprite::White();
    ps.sizeStart = ps.sizeEnd = 0.5f;
    ps.colorStart = ps.colorEnd = {0.5f, 0, 0, 1};
    ps.additive = true;
    ps.Emit(2);
    Picture p = Shot();
    EXPECT_TRUE(Near(p.At(Px(0), Py(-3)), {255, 0, 128}));  // two halves of red added to the background
    EXPECT_TRUE(Near(p.At(Px(0.4f), Py(-3)), kBackground));
}

TEST_F(RenderTest, WindowAndOffscreenPathsDrawTheSamePixelsAndBarsAreBlack) {
    Sprite("halves", {1, -1}).node().SetLocalRotation(30);
    Canvas().CreateChild("T").AddComponent<UiText>("Same", 50);
    ASSERT_TRUE(Renderer::RenderOffscreen());
    SDL_Surface* off = RenderBackend::Offscreen();
    ASSERT_NE(off, nullptr);

    SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(RenderBackend::RenderTo(*mine));
    int differ = 0;
    for (int y = 0; y < 960; ++y)
        differ += std::memcmp(static_cast<char*>(off->pixels) + y * off->pitch,
                              static_cast<char*>(mine->pixels) + y * mine->pitch, 540 * 4) != 0;
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(mine);

    // Too wide a picture: the view is centred with black bars beside it.
    Renderer::SetOffscreenSize(740, 960);
    ASSERT_TRUE(Renderer::RenderOffscreen());
    Color c;
    ASSERT_TRUE(Renderer::OffscreenPixel(50, 480, c));
    EXPECT_EQ(c, (Color{0, 0, 0, 1}));
    ASSERT_TRUE(Renderer::OffscreenPixel(110, 10, c));
    EXPECT_NEAR(c.b, 128 / 255.0f, 1e-3);
}

// The window path end to end on SDL's display-less video driver, whose only renderer is a software one: the
// picture goes into the window's own surface, and what reaches it is what offscreen draws.
TEST_F(RenderTest, AWindowShowsTheSamePixelsAsOffscreen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 540, 960, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    LogCapture log;
    ASSERT_TRUE(RenderBackend::AttachWindow(window, WindowOptions{.vsync = false}));
    EXPECT_TRUE(Renderer::HasWindow());
    EXPECT_EQ(RenderBackend::WindowRenderer(), nullptr);
    EXPECT_TRUE(log.Contains("render: the software backend draws, the window's own surface presents"))
        << log.Text();
    Sprite("halves", {1, -1}).node().SetLocalRotation(30);
    Canvas().CreateChild("T").AddComponent<UiText>("Same", 50);

    Renderer::RenderWindow();
    SDL_Surface* shown = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window), SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    RenderBackend::DetachWindow();
    EXPECT_FALSE(Renderer::HasWindow());
    ASSERT_TRUE(Renderer::RenderOffscreen());
    SDL_Surface* off = RenderBackend::Offscreen();
    int differ = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) {
            uint32_t a = static_cast<uint32_t*>(off->pixels)[y * off->pitch / 4 + x];
            uint32_t b = static_cast<uint32_t*>(shown->pixels)[y * shown->pitch / 4 + x];
            differ += (a & 0xFFFFFF) != (b & 0xFFFFFF);
        }
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(shown);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The choice made for real on SDL's display-less driver, whose only renderer is not an accelerated one: on a
// machine that shows a graphics device the renderer is asked for and cannot be made, without a device it is
// not even asked for; the software backend draws either way. (What a made renderer reports is
// ChoosePresenter's.)
TEST_F(RenderTest, AWindowWithoutAnAcceleratedRendererIsDrawnInSoftware) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct {
        bool gpuDevice;
        const char* because;
    } cases[] = {{true, "no accelerated renderer can be made"},
                 {false, "the machine shows no graphics device"}};
    for (const auto& c : cases) {
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, 540, 960, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        LogCapture log;
        ASSERT_TRUE(
            RenderBackend::AttachWindow(window, WindowOptions{.vsync = false, .gpuDevice = c.gpuDevice}));
        EXPECT_EQ(RenderBackend::WindowRenderer(), nullptr) << c.because;
        EXPECT_TRUE(log.Contains(std::string("render: the software backend draws, the window's own surface "
                                             "presents (") +
                                 c.because))
            << log.Text();
        Sprite("halves", {1, -1});
        Renderer::RenderWindow();
        EXPECT_GT(Renderer::Stats().world, 0) << c.because;
        RenderBackend::DetachWindow();
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Under an X server that gives OpenGL no graphics device (Xvfb: no DRI3, DRI2 or NVIDIA GLX), on a machine
// that shows one, no accelerated renderer is made to ask: the software backend draws and no OpenGL library is
// loaded (a software one would keep its threads and tens of megabytes for the rest of the run). Runs only
// under the Xvfb that its CTest entry, render.virtual_x_display, starts (and says so in STARFLOCK_XVFB): a
// desktop's own display may well have a GPU.
TEST_F(RenderTest, AVirtualXDisplayLoadsNoOpenGl) {
    const char* xvfb = std::getenv("STARFLOCK_XVFB");
    if (!xvfb || std::string(xvfb) != "1") GTEST_SKIP() << "not under the test's own Xvfb";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    LogCapture log;
    ASSERT_TRUE(RenderBackend::AttachWindow(window, WindowOptions{.vsync = false, .gpuDevice = true}));
    EXPECT_EQ(RenderBackend::WindowRenderer(), nullptr);
    EXPECT_TRUE(
        log.Contains("render: the software backend draws, the window's own surface presents (the "
                     "display offers OpenGL no graphics device"))
        << log.Text();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) EXPECT_EQ(line.find("libGL"), std::string::npos) << line;
    Sprite("halves", {1, -1});
    Renderer::RenderWindow();
    EXPECT_GT(Renderer::Stats().world, 0);
    RenderBackend::DetachWindow();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A window taller than the cap is drawn at the cap's height and scaled up to fill it; a frame that would show
// the same picture is neither drawn nor presented again, one where anything moved is.
TEST_F(RenderTest, ATallWindowIsDrawnAtTheCapAndOnlyWhenItChanges) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1080, 1920, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(RenderBackend::AttachWindow(window, WindowOptions{.vsync = false, .maxFrameHeight = 960}));
    SpriteView& red = Sprite("red", {0, 0});  // one unit: 150 window pixels across

    Renderer::RenderWindow();
    EXPECT_EQ(Renderer::Stats().width, 540);
    EXPECT_EQ(Renderer::Stats().height, 960);
    auto shown = [&](int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        uint32_t p = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
        return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                   static_cast<int>(p & 255)};
    };
    EXPECT_TRUE(Near(shown(540 + 70, 960 - 70), {255, 0, 0}));
    EXPECT_TRUE(Near(shown(540 + 80, 960), kBackground));

    for (int i = 0; i < 3; ++i) Renderer::RenderWindow();
    EXPECT_TRUE(Renderer::Stats().unchanged);
    EXPECT_EQ(Renderer::Stats().windowFramesDrawn, 1);
    EXPECT_EQ(Renderer::Stats().windowFramesUnchanged, 3);

    red.node().SetPosition({1, 0, 0});
    Renderer::RenderWindow();
    EXPECT_FALSE(Renderer::Stats().unchanged);
    EXPECT_EQ(Renderer::Stats().windowFramesDrawn, 2);
    EXPECT_TRUE(Near(shown(540 + 150, 960), {255, 0, 0}));
    RenderBackend::WindowExposed();
    Renderer::RenderWindow();
    EXPECT_EQ(Renderer::Stats().windowFramesDrawn, 3) << "a window that lost its picture is drawn again";

    RenderBackend::DetachWindow();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(RenderTest, AMissingPictureDrawsAStandInAndSaysSoOnce) {
    LogCapture log;
    Sprite("absent", {0, 0});
    Sprite("absent", {1, 0});
    Picture p = Shot();
    // A 0.6-unit checker about each: magenta in its top-left cell, the sky well beside it.
    for (float x : {0.0f, 1.0f}) {
        EXPECT_TRUE(Near(p.At(Px(x - 0.2f), Py(0.2f)), {255, 0, 255}, 8)) << x;
        EXPECT_TRUE(Near(p.At(Px(x + 0.45f), Py(0)), kBackground)) << x;
    }
    EXPECT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_FALSE(Renderer::SaveScreenshot((assets.path() / "shot.png" / "inside-a-file.png").string()));
}

}  // namespace
}  // namespace engine::test
