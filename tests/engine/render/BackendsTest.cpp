// The same scenes drawn by both backends: the software one offscreen, the GPU one through SDL's renderer into
// a target texture, on every render driver that can be made here without a display: the OpenGL ones on SDL's
// "offscreen" video driver (through EGL where Mesa is installed), and always SDL's own software renderer on
// the "dummy" one, so this runs on a machine with no display and no GPU. The pictures must agree within a
// small tolerance: GPUs round, filter and cover pixel edges a little differently from our rasteriser.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Ui.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/render/BackendPair.h"

namespace engine::test {
namespace {

constexpr int kH = 960;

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

class BackendsTest : public BackendsFixture,
                     public testing::WithParamInterface<std::tuple<RenderDriver, SceneCase>> {
  protected:
    void TearDown() override {
        pair_.Close();
        BackendsFixture::TearDown();
    }
    BackendPair pair_;
};

TEST_P(BackendsTest, DrawTheSameSceneWithinATolerance) {
    const auto& [driver, scene] = GetParam();
    if (std::string why = pair_.Open(driver, scene.width, kH); !why.empty()) {
        // SDL's own software renderer is always there; the OpenGL ones need Mesa's EGL.
        ASSERT_FALSE(driver.software()) << why;
        GTEST_SKIP() << why;
    }
    SurfacePtr empty = pair_.Software();
    ASSERT_NE(empty, nullptr);
    scene.build(*this);
    Frames(20);  // the particles spread out
    SurfacePtr software;
    EXPECT_TRUE(pair_.Agree(scene.name, &software));
    ASSERT_NE(software, nullptr);
    // Nothing drawn is no agreement: the scene must stand out from its background.
    EXPECT_TRUE(ShowsSomething(*software, *empty));
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackendsTest,
                         testing::Combine(testing::ValuesIn(kRenderDrivers), testing::ValuesIn(kScenes)),
                         testing_names::Readable());

}  // namespace
}  // namespace engine::test
