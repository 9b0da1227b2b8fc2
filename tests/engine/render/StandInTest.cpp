// A picture that cannot be drawn (damaged, missing, empty) shows a stand-in of the size its sprite asks for,
// the same in both backends, after one message naming the file: an enemy or a ship never goes invisible.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteView.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"
#include "tests/engine/render/BackendPair.h"

namespace engine::test {
namespace {
namespace stand_in {  // the tests of a folder build as one file

constexpr int kW = 540, kH = 960;
constexpr float kPixelsPerUnit = kH / 12.8f;  // the default camera shows 12.8 units top to bottom

enum class Damage { PngData, SvgCut, SvgHeader, Missing, Empty };
enum class SizedBy { File, View, BoxCollider, CircleCollider, Nothing };

struct StandInCase {
    const char* name;
    Damage damage;
    SizedBy sizedBy;
    Vec2 expected;      // world units
    const char* named;  // in the one message
};
void PrintTo(const StandInCase& c, std::ostream* os) {
    *os << c.name;
}

const StandInCase kCases[] = {
    {"damagedPng", Damage::PngData, SizedBy::File, {0.8f, 0.6f}, "sprites/enemy.png: cannot be decoded"},
    {"cutSvg", Damage::SvgCut, SizedBy::File, {0.9f, 0.7f}, "sprites/enemy.svg: the file ends before"},
    {"damagedSvg", Damage::SvgHeader, SizedBy::BoxCollider, {0.8f, 0.6f}, "sprites/enemy.svg: the <svg>"},
    {"missingFile", Damage::Missing, SizedBy::View, {1.0f, 0.8f}, "sprites/enemy.svg"},
    {"emptyFile", Damage::Empty, SizedBy::CircleCollider, {1.0f, 1.0f}, "sprites/enemy.png"},
    {"missingUnsized", Damage::Missing, SizedBy::Nothing, {0.6f, 0.6f}, "sprites/enemy.svg"},
};

// The box of pixels that stand out from the background, and how many of them are the stand-in's magenta.
struct Found {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    int magenta = 0;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};
Found Look(const SDL_Surface& pic, const SDL_Surface& empty) {
    Found f;
    for (int y = 0; y < pic.h; ++y) {
        const auto* p = PixelRow(pic, y);
        const auto* e = PixelRow(empty, y);
        for (int x = 0; x < pic.w; ++x) {
            if (WorstChannel(p[x], e[x]) <= Tolerance::kFar) continue;
            f.x0 = std::min(f.x0, x), f.y0 = std::min(f.y0, y), f.x1 = std::max(f.x1, x),
            f.y1 = std::max(f.y1, y);
            const int r = (p[x] >> 16) & 255, g = (p[x] >> 8) & 255, b = p[x] & 255;
            f.magenta += r > 200 && g < 80 && b > 200;
        }
    }
    return f;
}

class StandInTest : public EngineFixture,
                    public testing::WithParamInterface<std::tuple<RenderDriver, StandInCase>> {
  protected:
    StandInTest() {
        Assets::SetRoots({dir_.path()});
        Sprite::ClearCache();
        Root("Main Camera").AddComponent<Camera>().background = {0.05f, 0.08f, 0.2f, 1};
    }
    void TearDown() override {
        pair_.Close();
        Renderer::Shutdown();
        Sprite::ClearCache();
        EngineFixture::TearDown();
    }
    void Damage(enum Damage d) {
        switch (d) {
            case Damage::PngData: {
                // A whole 80 x 60 picture's header, then rubbish where its pixels were.
                const auto file = dir_.path() / "sprites/enemy.png";
                std::filesystem::create_directories(file.parent_path());
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 80, 60, 32, SDL_PIXELFORMAT_ARGB8888);
                ASSERT_NE(s, nullptr);
                ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
                SDL_FreeSurface(s);
                std::string bytes = TempDir::Read(file);
                ASSERT_GT(bytes.size(), 40u);
                bytes.resize(33);  // the signature and the size chunk
                bytes += std::string(200, '\x5a');
                dir_.Write("sprites/enemy.png", bytes);
                break;
            }
            case Damage::SvgCut:
                // A whole header, cut short in the first shape.
                dir_.Write("sprites/enemy.svg", R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="90" height="70" viewBox="0 0 90 70">
<g><path d="M66 49 Q75.38 40.54 88 40 Q86.55)");
                break;
            case Damage::SvgHeader:
                dir_.Write(
                    "sprites/enemy.svg",
                    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" he");
                break;
            case Damage::Missing:
                break;
            case Damage::Empty:
                dir_.Write("sprites/enemy.png", "");
                break;
        }
    }

    TempDir dir_;
    BackendPair pair_;
};

TEST_P(StandInTest, ABrokenPictureShowsAStandInOfItsSizeAfterOneMessage) {
    const auto& [driver, c] = GetParam();
    if (std::string why = pair_.Open(driver, kW, kH); !why.empty()) {
        ASSERT_FALSE(driver.software()) << why;  // SDL's own software renderer is always there
        GTEST_SKIP() << why;
    }
    SurfacePtr empty = pair_.Software();
    ASSERT_NE(empty, nullptr);
    Damage(c.damage);
    LogCapture log;
    Node& enemy = Root("Enemy");
    auto& view = enemy.AddComponent<SpriteView>(Sprite::Load("sprites/enemy"));
    if (c.sizedBy == SizedBy::View) view.size = c.expected;
    if (c.sizedBy == SizedBy::BoxCollider || c.sizedBy == SizedBy::CircleCollider) {
        auto& col = enemy.AddComponent<Collider2D>();
        col.shape = c.sizedBy == SizedBy::BoxCollider ? ShapeType::Box : ShapeType::Circle;
        col.size = c.expected;
        col.radius = c.expected.x * 0.5f;
    }
    Frames(1);

    SurfacePtr software;
    EXPECT_TRUE(pair_.Agree(c.name, &software));
    ASSERT_NE(software, nullptr);
    const Found f = Look(*software, *empty);
    const int w = static_cast<int>(std::lround(c.expected.x * kPixelsPerUnit)),
              h = static_cast<int>(std::lround(c.expected.y * kPixelsPerUnit));
    ASSERT_GE(f.x1, 0) << "nothing drawn";
    EXPECT_NEAR(f.w(), w, 2);
    EXPECT_NEAR(f.h(), h, 2);
    EXPECT_NEAR((f.x0 + f.x1) * 0.5, kW * 0.5, 2);  // centred where the sprite sits
    EXPECT_NEAR((f.y0 + f.y1) * 0.5, kH * 0.5, 2);
    EXPECT_GT(f.magenta, w * h / 4) << "the checker's magenta half";

    // Drawn again larger, it grows with its node; faded out, it goes; and still one message.
    enemy.SetLocalScale(1.5f);
    SurfacePtr larger = pair_.Software();
    ASSERT_NE(larger, nullptr);
    EXPECT_NEAR(Look(*larger, *empty).w(), w * 1.5, 3);
    view.color = {1, 1, 1, 0};
    SurfacePtr faded = pair_.Software();
    ASSERT_NE(faded, nullptr);
    EXPECT_LT(Look(*faded, *empty).x1, 0) << "a fully faded stand-in still shows";
    EXPECT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_TRUE(log.Contains(c.named)) << log.Text();
    EXPECT_TRUE(log.Contains("drawn as a stand-in")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Pictures, StandInTest,
                         testing::Combine(testing::ValuesIn(kRenderDrivers), testing::ValuesIn(kCases)),
                         testing_names::Readable());

}  // namespace stand_in
}  // namespace
}  // namespace engine::test
