// A skeleton on screen: drawn by the renderer like sprites, where its node is, slots in their draw order,
// tinted as a whole, and not at all when its component is switched off.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/engine/anim/AnimFixture.h"

namespace engine::test {
namespace {

class SkeletonDraw : public AnimFixture {
  protected:
    SkeletonDraw() {
        Renderer::SetOffscreenSize(540, 960);
        Root("Main Camera").AddComponent<Camera>().background = {0, 0, 0, 1};
    }
    void TearDown() override {
        Renderer::Shutdown();
        AnimFixture::TearDown();
    }
    // The colour at a world point of the 540 x 960 picture (75 pixels a unit, the origin in the middle).
    static Color At(Vec2 world) {
        Color c;
        EXPECT_TRUE(Renderer::OffscreenPixel(static_cast<int>(270 + 75 * world.x),
                                             static_cast<int>(480 - 75 * world.y), c));
        return c;
    }
    static bool Near(Color got, Color want) {
        return std::abs(got.r - want.r) < 0.03f && std::abs(got.g - want.g) < 0.03f &&
               std::abs(got.b - want.b) < 0.03f;
    }
};

// The sample's colours: body #2a9d8f with a lighter belly #8ad6cc, head #f4a261.
constexpr Color kBody{42 / 255.0f, 157 / 255.0f, 143 / 255.0f, 1};
constexpr Color kBelly{138 / 255.0f, 214 / 255.0f, 204 / 255.0f, 1};
constexpr Color kHead{244 / 255.0f, 162 / 255.0f, 97 / 255.0f, 1};

TEST_F(SkeletonDraw, SlotsDrawWhereTheNodeIsInTheirOrder) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    s.node().SetPosition({1, -2, 0});
    ASSERT_TRUE(Renderer::RenderOffscreen());
    EXPECT_TRUE(Near(At({1, -2.2f}), kBelly));
    EXPECT_TRUE(Near(At({1.3f, -1.5f}), kBody));
    // Where head and body overlap the head is on top: it comes later among the slots.
    EXPECT_TRUE(Near(At({1.25f, -1.4f}), kHead));
    EXPECT_TRUE(Near(At({-1, -2}), Color::Black()));
    EXPECT_EQ(Renderer::Stats().world, 5);

    s.SetColor({1, 0, 0, 1});
    s.Update(0);
    ASSERT_TRUE(Renderer::RenderOffscreen());
    EXPECT_TRUE(Near(At({1.3f, -1.5f}), (Color{kBody.r, 0, 0, 1})));

    s.enabled = false;
    ASSERT_TRUE(Renderer::RenderOffscreen());
    EXPECT_TRUE(Near(At({1.3f, -1.5f}), Color::Black()));
}

TEST_F(SkeletonDraw, TheNodesTransformPlacesTheWholeSkeleton) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    s.node().SetLocalRotation(180);
    s.node().SetLocalScale(2);
    ASSERT_TRUE(Renderer::RenderOffscreen());
    // Upside down and twice as large: the head is below the body now.
    EXPECT_TRUE(Near(At({0, 0.4f}), kBelly));
    EXPECT_TRUE(Near(At({0.5f, -1.9f}), kHead));
}

}  // namespace
}  // namespace engine::test
