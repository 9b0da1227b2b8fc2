// Where bones and pictures end up: key interpolation with eases, the bone hierarchy, the cross-fade between
// two animations, and how slots become drawable parts.
#include <gtest/gtest.h>

#include "engine/anim/AnimationState.h"
#include "tests/ReadableNames.h"
#include "tests/engine/anim/AnimFixture.h"

namespace engine::test {
namespace {

struct TrackCase {
    const char* name;
    std::vector<AnimKey> keys;
    float t;
    float want;
};
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name;
}

AnimKey Key(float time, float v, Ease e = Ease::Linear, bool stepped = false) {
    AnimKey k;
    k.time = time;
    k.v[0] = v;
    k.ease = e;
    k.stepped = stepped;
    return k;
}

class TrackSampling : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackSampling, GivesTheValueAtATime) {
    const TrackCase& c = GetParam();
    float v = -1;
    SampleTrack(c.keys, c.t, 1, &v);
    EXPECT_NEAR(v, c.want, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSampling,
    ::testing::Values(
        TrackCase{"LinearHalfway", {Key(0, 0), Key(1, 10)}, 0.5f, 5},
        TrackCase{"TheEaseOfTheEarlierKeyShapesTheWay",
                  {Key(0, 0, Ease::InQuad), Key(1, 10, Ease::OutQuad)},
                  0.5f,
                  2.5f},
        TrackCase{"SteppedHoldsUntilTheNextKey", {Key(0, 3, Ease::Linear, true), Key(1, 10)}, 0.99f, 3},
        TrackCase{"BeforeTheFirstKeyItsValue", {Key(0.5f, 4), Key(1, 10)}, 0.1f, 4},
        TrackCase{"AfterTheLastKeyItsValue", {Key(0, 4), Key(1, 10)}, 3, 10},
        TrackCase{"OnAKeyItsValue", {Key(0, 0), Key(1, 10), Key(2, 0)}, 1, 10},
        TrackCase{"TwoKeysAtOneTimeJump", {Key(0, 0), Key(1, 5), Key(1, 20), Key(2, 30)}, 1.5f, 25},
        TrackCase{"OneKeyIsAConstant", {Key(0.3f, 7)}, 0.9f, 7}),
    testing_names::ByName());

constexpr const char* kArm = R"({
  "version": 1,
  "bones": [
    {"name": "shoulder", "x": 1, "rotation": 90},
    {"name": "hand", "parent": "shoulder", "x": 2, "scaleX": 2},
    {"name": "finger", "parent": "hand", "x": 0.5}
  ],
  "slots": [{"name": "palm", "bone": "hand", "picture": "sprites/sample/eye", "x": 0.5, "width": 1, "height": 1,
             "color": [1, 0, 0, 1]}],
  "animations": {
    "rest":  {"duration": 1, "bones": {"shoulder": {"rotate": [{"time": 0, "value": 0}]}},
              "slots": {"palm": {"color": [{"time": 0, "color": [1, 1, 1, 1]}]}}},
    "raise": {"duration": 1, "bones": {"shoulder": {"rotate": [{"time": 0, "value": -90}]},
                                       "hand": {"translate": [{"time": 0, "x": 1, "y": 0}],
                                                "scale": [{"time": 0, "x": 0.5, "y": 1}]}},
              "slots": {"palm": {"color": [{"time": 0, "color": [0, 0, 1, 1]}]}}}
  }
})";

void ExpectAt(const SkeletonAnim& s, int bone, Vec2 want) {
    Vec2 p = s.BoneLocalPosition(bone);
    EXPECT_NEAR(p.x, want.x, 1e-4f) << "bone " << bone;
    EXPECT_NEAR(p.y, want.y, 1e-4f) << "bone " << bone;
}

TEST_F(AnimFixture, BonesFollowTheirParents) {
    SkeletonAnim& s = Skeleton(WriteSkeleton("Arm", kArm));
    // Set-up pose: the shoulder at (1, 0) turned a quarter, so the arm points up; the hand's x scale of 2
    // stretches what hangs on it.
    ExpectAt(s, s.FindBone("shoulder"), {1, 0});
    ExpectAt(s, s.FindBone("hand"), {1, 2});
    ExpectAt(s, s.FindBone("finger"), {1, 3});
    EXPECT_NEAR(s.BoneLocalRotation(s.FindBone("finger")), 90, 1e-3f);
    // Offsets add to the set-up values, scale keys multiply them.
    s.SetMix(0);
    s.Play("raise", true);
    s.Update(0.1f);
    ExpectAt(s, s.FindBone("hand"), {4, 0});
    ExpectAt(s, s.FindBone("finger"), {4.5f, 0});
    // The slot's picture sits half a unit along the hand, in the hand's own (unstretched now) space.
    auto parts = s.Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].tx, 4.5f, 1e-4f);
    EXPECT_NEAR(parts[0].ty, 0, 1e-4f);
    EXPECT_EQ(parts[0].size, (Vec2{1, 1}));
    EXPECT_EQ(parts[0].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(s.FindBone("elbow"), -1);
    EXPECT_EQ(s.BoneLocalPosition(-1), Vec2{});
}

TEST_F(AnimFixture, AnimationsCrossFadeOverTheMixTime) {
    SkeletonAnim& s = Skeleton(WriteSkeleton("Arm", kArm));
    int shoulder = s.FindBone("shoulder");
    s.SetMix(0.2f);
    s.Play("rest", true);
    s.Update(0.5f);
    EXPECT_NEAR(s.BoneLocalRotation(shoulder), 90, 1e-3f);
    s.Play("raise", true);
    s.Update(0.1f);  // halfway through the mix
    EXPECT_NEAR(s.BoneLocalRotation(shoulder), 45, 1e-3f);
    EXPECT_EQ(s.Parts()[0].color, (Color{0.5f, 0.5f, 1, 1}));
    s.Update(0.15f);
    EXPECT_NEAR(s.BoneLocalRotation(shoulder), 0, 1e-3f);
    EXPECT_EQ(s.Parts()[0].color, (Color{0, 0, 1, 1}));
    // No mix: a cut.
    s.SetMix(0);
    s.Play("rest", true);
    s.Update(0.01f);
    EXPECT_NEAR(s.BoneLocalRotation(shoulder), 90, 1e-3f);
}

TEST_F(AnimFixture, SlotsBecomePartsInDrawOrderWithTheTint) {
    SkeletonAnim& s = Skeleton("anims/Sample");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& p : s.Parts()) out.push_back((*p.sprite)->logicalPath());
        return out;
    };
    EXPECT_EQ(names(),
              (std::vector<std::string>{"sprites/sample/wing", "sprites/sample/wing", "sprites/sample/body",
                                        "sprites/sample/head", "sprites/sample/eye"}));
    // The head has only a width: its height keeps the picture's proportions (a square).
    EXPECT_EQ(s.Parts()[3].size, (Vec2{1, 1}));
    // "blink" hides the eye between 0.1 and 0.3 s with an empty picture.
    s.Play("blink", false);
    s.Update(0.2f);
    EXPECT_EQ(names().size(), 4u);
    s.Update(0.2f);
    EXPECT_EQ(names().back(), "sprites/sample/eye");
    s.SetColor({1, 0, 0, 0.5f});
    s.Update(0.01f);
    EXPECT_EQ(s.Parts()[2].color, (Color{1, 0, 0, 0.5f}));
    s.SetupPose();
    EXPECT_EQ(s.Current(), "");
    EXPECT_EQ(s.Parts().size(), 5u);
}

}  // namespace
}  // namespace engine::test
