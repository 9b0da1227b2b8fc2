// The same scenes drawn by both backends: the software one offscreen, the GPU one through SDL's renderer into
// a target texture, on every render driver that can be made here without a display: the OpenGL ones on SDL's
// "offscreen" video driver (through EGL where Mesa is installed), and always SDL's own software renderer on
// the "dummy" one, so this runs on a machine with no display and no GPU. The pictures must agree within a
// small tolerance: GPUs round, filter and cover pixel edges a little differently from our rasteriser.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define STARFLOCK_LSAN 1
#endif

#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

constexpr int kH = 960;

struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlFree>;

SurfacePtr NewPicture(int w) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, kH, 32, SDL_PIXELFORMAT_ARGB8888));
}

uint32_t At(const SDL_Surface& s, int x, int y) {
    return static_cast<const uint32_t*>(s.pixels)[y * (s.pitch / 4) + x];
}

// How far apart two pictures are: the mean difference of a colour channel over all pixels, and the share of
// pixels where some channel is more than `far` apart.
struct Difference {
    double mean = 0;
    double farShare = 0;
};
Difference Compare(const SDL_Surface& a, const SDL_Surface& b, int far) {
    double sum = 0;
    long farCount = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            uint32_t p = At(a, x, y), q = At(b, x, y);
            int worst = 0;
            for (int shift : {0, 8, 16}) {
                int d = std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
                sum += d;
                worst = std::max(worst, d);
            }
            farCount += worst > far;
        }
    const double pixels = static_cast<double>(a.w) * a.h;
    return {sum / (3 * pixels), static_cast<double>(farCount) / pixels};
}

class BackendsFixture : public EngineFixture {
  protected:
    BackendsFixture() {
        Assets::SetRoots({STARFLOCK_ASSETS_DIR});
        Sprite::ClearCache();
        Root("Main Camera").AddComponent<Camera>().background = {0.05f, 0.08f, 0.2f, 1};
    }
    void TearDown() override {
        Renderer::Shutdown();
        Sprite::ClearCache();
        EngineFixture::TearDown();
    }

  public:
    using EngineFixture::Root;
    SpriteView& Sprite(const char* picture, Vec2 at, float angle = 0, float scale = 1, int order = 0) {
        Node& n = Root(picture);
        n.SetPosition(Vec3(at));
        n.SetLocalRotation(angle);
        n.SetLocalScale(scale);
        return n.AddComponent<SpriteView>(engine::Sprite::Load(std::string("sprites/game/") + picture), 0,
                                          order);
    }
    Node& Canvas() {
        Node& c = Root("Canvas");
        c.AddComponent<engine::Canvas>();
        c.AddComponent<UiRect>(Vec2{720, 1280});
        c.SetLocalScale(engine::Canvas::kWorldPerUnit);
        return c;
    }
    Particles& Sparks(Vec2 at, bool additive, Color color, int count) {
        Node& n = Root("Sparks");
        n.SetPosition(Vec3(at));
        auto& ps = n.AddComponent<Particles>();
        ps.emissionRate = 0;
        ps.speedMin = 0.5f;
        ps.speedMax = 2;
        ps.spread = 360;
        ps.lifetimeMin = ps.lifetimeMax = 2;
        ps.sizeStart = 0.6f;
        ps.sizeEnd = 0.2f;
        ps.colorStart = color;
        ps.colorEnd = {color.r, color.g, color.b, 0.2f};
        ps.additive = additive;
        ps.Emit(count);
        return ps;
    }
};

using Build = void (*)(BackendsFixture&);

struct SceneCase {
    const char* name;
    Build build;
    int width = 540;  // wider than 9:16: letterboxed between black bars
};
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

const SceneCase kScenes[] = {
    {"sprites",
     [](BackendsFixture& f) {
         f.Sprite("enemy1_a", {-1.5f, 3});
         f.Sprite("enemy7_b", {1.2f, 2.5f}, 25, 1.5f);
         f.Sprite("coin_gold", {0, 0}, 0, 2).flipX = true;
         f.Sprite("bullet2", {-2, -2}, 70, 3);
         f.Sprite("ship", {1, -3.5f}, -10, 1.2f).color = {1, 0.6f, 0.6f, 0.7f};
     }},
    {"texts",
     [](BackendsFixture& f) {
         Node& c = f.Canvas();
         Node& title = c.CreateChild("Title");
         title.SetLocalPosition({0, 300, 0});
         auto& big = title.AddComponent<UiText>("LEVEL 12", 90);
         big.outlineWidth = 4;
         big.outlineColor = {0.3f, 0.1f, 0, 1};
         Node& score = c.CreateChild("Score");
         score.SetLocalPosition({-200, -100, 0});
         score.AddComponent<UiText>("Score 123450", 40).color = {1, 0.9f, 0.2f, 0.8f};
         Node& spun = c.CreateChild("Spun");
         spun.SetLocalPosition({50, -350, 0});
         spun.SetLocalRotation(12);
         spun.AddComponent<UiText>("Tilted", 60);
         Node& panel = c.CreateChild("Panel");
         panel.SetLocalPosition({0, 0, 0});
         panel.AddComponent<UiRect>(Vec2{500, 160});
         panel.AddComponent<UiImage>(engine::Sprite::White()).color = {0, 0, 0, 0.5f};
     }},
    {"particles",
     [](BackendsFixture& f) {
         f.Sparks({0, 0}, false, {0.9f, 0.8f, 0.3f, 1}, 60);
     }},
    {"scrollingSky",
     [](BackendsFixture& f) {
         Node& sky = f.Root("Sky");
         auto& quad = sky.AddComponent<QuadView>();
         quad.size = {7.2f, 12.8f};
         auto mat = std::make_shared<Material>();
         mat->texture = engine::Sprite::Load("sprites/game/bg_stars_2");
         mat->offset = {0, 0.37f};  // scrolled, so the picture's repeat shows in the middle
         quad.material = mat;
         f.Sprite("enemy3_a", {0, 1}, 0, 1, 1);
     }},
    {"additive",
     [](BackendsFixture& f) {
         f.Sprite("boss2", {0, 1.5f});
         f.Sparks({0, 1}, true, {1, 0.4f, 0.1f, 0.9f}, 80);
         f.Sparks({-1, -2}, true, {0.2f, 0.5f, 1, 1}, 40);
     }},
    {"letterboxed",
     [](BackendsFixture& f) {
         f.Sprite("enemy1_a", {-3.3f, 6}, 30, 1.5f);
         f.Sprite("coin_gold", {3.4f, -6.2f}, 0, 2);
         f.Canvas().CreateChild("Edge").AddComponent<UiText>("EDGE TO EDGE", 70);
     },
     800},
};

struct Driver {
    const char* name;
};
void PrintTo(const Driver& d, std::ostream* os) {
    *os << d.name;
}
const Driver kDrivers[] = {{"software"}, {"opengl"}, {"opengles2"}};

class BackendsTest : public BackendsFixture,
                     public testing::WithParamInterface<std::tuple<Driver, SceneCase>> {
  protected:
    void SetUp() override {
        const bool software = std::string(std::get<0>(GetParam()).name) == "software";
#ifdef STARFLOCK_LSAN
        // Mesa's OpenGL keeps a few strings and tables for the life of the process (unloaded by then, so they
        // cannot be told apart by library): what is allocated while it is up is not counted as a leak.
        if (!software) {
            __lsan_disable();
            ignoringLeaks_ = true;
        }
#endif
        // SDL's own software renderer on the video driver that loads no OpenGL at all.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, software ? "dummy" : "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoUp_ = true;
        window_.reset(SDL_CreateWindow("backends", 0, 0, 540, kH, SDL_WINDOW_HIDDEN));
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        RenderBackend::ReleaseRenderer();
        target_.reset();
        renderer_.reset();
        window_.reset();
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
#ifdef STARFLOCK_LSAN
        if (ignoringLeaks_) __lsan_enable();
#endif
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
        BackendsFixture::TearDown();
    }

    // The renderer of that name with a target texture of the picture's size, or why there is none.
    std::string MakeRenderer(const char* driver) {
        int index = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == driver) index = i;
        }
        if (index < 0) return std::string("SDL has no '") + driver + "' render driver";
        renderer_.reset(SDL_CreateRenderer(window_.get(), index, SDL_RENDERER_TARGETTEXTURE));
        if (!renderer_) return std::string("no '") + driver + "' renderer here (" + SDL_GetError() + ")";
        target_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        width_, kH));
        if (!target_) return std::string("no target texture on '") + driver + "' (" + SDL_GetError() + ")";
        return {};
    }

    SurfacePtr DrawnThroughGpu() {
        SDL_SetRenderTarget(renderer_.get(), target_.get());
        if (!RenderBackend::RenderThrough(*renderer_)) return nullptr;
        SurfacePtr out = NewPicture(width_);
        if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels,
                                 out->pitch) != 0)
            return nullptr;
        return out;
    }
    SurfacePtr DrawnInSoftware() {
        SurfacePtr out = NewPicture(width_);
        if (!RenderBackend::RenderTo(*out)) return nullptr;
        return out;
    }

    int width_ = 540;
    bool videoUp_ = false;
    bool ignoringLeaks_ = false;
    std::unique_ptr<SDL_Window, SdlFree> window_;
    std::unique_ptr<SDL_Renderer, SdlFree> renderer_;
    std::unique_ptr<SDL_Texture, SdlFree> target_;
};

TEST_P(BackendsTest, DrawTheSameSceneWithinATolerance) {
    const auto& [driver, scene] = GetParam();
    width_ = scene.width;
    if (std::string why = MakeRenderer(driver.name); !why.empty()) {
        // SDL's own software renderer is always there; the OpenGL ones need Mesa's EGL.
        ASSERT_NE(std::string(driver.name), "software") << why;
        GTEST_SKIP() << why;
    }
    SurfacePtr empty = DrawnInSoftware();
    ASSERT_NE(empty, nullptr);
    scene.build(*this);
    Frames(20);  // the particles spread out
    SurfacePtr software = DrawnInSoftware();
    ASSERT_NE(software, nullptr);
    SurfacePtr gpu = DrawnThroughGpu();
    ASSERT_NE(gpu, nullptr) << SDL_GetError();
    ASSERT_GT(Renderer::Stats().gpuTextures, 0);

    Difference d = Compare(*software, *gpu, 48);
    if (d.mean > 1.5 || d.farShare > 0.01) {
        const std::string base = ::testing::TempDir() + "backends_" + scene.name + "_" + driver.name;
        IMG_SavePNG(software.get(), (base + "_software.png").c_str());
        IMG_SavePNG(gpu.get(), (base + "_gpu.png").c_str());
        ADD_FAILURE() << "mean difference " << d.mean << ", " << d.farShare * 100
                      << "% of pixels far apart; pictures in " << base << "_*.png";
    }
    // Nothing drawn is no agreement: the scene must stand out from its background.
    EXPECT_GT(Compare(*software, *empty, 48).farShare, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackendsTest,
                         testing::Combine(testing::ValuesIn(kDrivers), testing::ValuesIn(kScenes)),
                         testing_names::Readable());

}  // namespace
}  // namespace engine::test
