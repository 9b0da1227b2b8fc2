// Reading skeleton files: every bad value is named by its field, a bad animation leaves the set-up pose, bad
// bones or slots leave nothing to draw, and none of it crashes or repeats its message.
#include <gtest/gtest.h>

#include "tests/ReadableNames.h"
#include "tests/engine/anim/AnimFixture.h"

namespace engine::test {
namespace {

using Read = SkeletonData::Read;

// Wraps bones, slots and animations into a whole file.
std::string File(const std::string& bones, const std::string& slots = "[]", const std::string& anims = "{}") {
    // The arguments are pasted in as raw JSON text, not built as values, so a case can pass the
    // wrong kind (such as "[]" where animations want an object) and the file around it stays well
    // formed. The fixed version 1 gets past the version check, so what Parse complains about lies
    // in the pasted part.
    return R"({"version": 1, "bones": )" + bones + R"(, "slots": )" + slots + R"(, "animations": )" + anims +
           "}";
}
// The PoseOnly check in IsNamedByItsField counts exactly these two bones, so adding one here means
// changing that number too.
const std::string kBones = R"([{"name": "root"}, {"name": "arm", "parent": "root"}])";
// The picture is one the sample really has, since tests that load the file through a component
// count log errors and a missing picture would add its own.
const std::string kSlots = R"([{"name": "s", "bone": "arm", "picture": "sprites/sample/eye"}])";
std::string Anim(const std::string& body) {
    // The one animation is called "a", which is why the messages expected for these cases start
    // with "animations.a.". Bones and slots are good ones, so what fails is the animation alone
    // and the result is PoseOnly rather than Bad.
    return File(kBones, kSlots, R"({"a": )" + body + "}");
}

// One faulty file with the verdict and the message expected for it. The message is compared whole,
// so a change of wording in the parser has to be repeated here.
struct BadCase {
    const char* name;
    std::string json;
    Read read;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadSkeleton : public ::testing::TestWithParam<BadCase> {};

// Parses one case straight from JSON, without a component or a log, and checks three things
// together: the verdict, the exact message, and what is left in the data afterwards.
TEST_P(BadSkeleton, IsNamedByItsField) {
    const BadCase& c = GetParam();
    SkeletonData data;
    std::string err;
    EXPECT_EQ(SkeletonData::Parse(nlohmann::json::parse(c.json), data, err), c.read);
    EXPECT_EQ(err, c.message);
    // A Bad file must not leave half a skeleton behind. This matters in cases such as
    // SlotOnNoBone, where both bones are good and the fault is in a slot, yet the bones must be
    // empty.
    if (c.read == Read::Bad) {
        EXPECT_TRUE(data.bones.empty());
    }
    // A fault in an animation keeps the bones but drops the whole set of animations. The 2 holds
    // because the PoseOnly cases are all built on kBones.
    if (c.read == Read::PoseOnly) {
        EXPECT_EQ(data.bones.size(), 2u);
        EXPECT_TRUE(data.animations.empty());
    }
}

// A message is the path to the field, then the problem. Indices count from 0: in
// SlotColourOutOfRange the color [1, 2, 1] fails at its second number, hence "slots[0].color[1]"
// and "got 2". The offending value is shown as compact JSON, so text keeps its quotes and [1, 1]
// reads [1,1]. HugeNumber is valid JSON and fits a double, but 1e40 is beyond the largest float,
// about 3.4e38. ShorterThanItsKeys names the time that does not fit: a key at 2 s in an animation
// of 1 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSkeleton,
    ::testing::Values(
        BadCase{"NotAnObject", "[]", Read::Bad, "(top level): expected an object, got []"},
        BadCase{"NoVersion", R"({"bones": []})", Read::Bad, "version: missing"},
        BadCase{"LaterVersion", R"({"version": 2})", Read::Bad, "version: expected 1, got 2"},
        BadCase{"NoBones", R"({"version": 1})", Read::Bad, "bones: missing"},
        BadCase{"NoBoneAtAll", File("[]"), Read::Bad, "bones: needs at least one bone"},
        BadCase{"BoneWithoutName", File(R"([{"x": 1}])"), Read::Bad, "bones[0].name: missing"},
        BadCase{"TwoBonesOfOneName", File(R"([{"name": "a"}, {"name": "a"}])"), Read::Bad,
                "bones[1].name: a second bone named \"a\""},
        BadCase{"ParentAfterChild", File(R"([{"name": "a", "parent": "b"}, {"name": "b"}])"), Read::Bad,
                "bones[0].parent: no earlier bone named \"b\""},
        BadCase{"BoneNumberAsText", File(R"([{"name": "a", "x": "1"}])"), Read::Bad,
                "bones[0].x: expected a number, got \"1\""},
        BadCase{"HugeNumber", File(R"([{"name": "a", "rotation": 1e40}])"), Read::Bad,
                "bones[0].rotation: out of range: 1e+40"},
        BadCase{"SlotOnNoBone", File(kBones, R"([{"name": "s", "bone": "leg"}])"), Read::Bad,
                "slots[0].bone: no bone named \"leg\""},
        BadCase{"SlotColourOutOfRange", File(kBones, R"([{"name": "s", "bone": "arm", "color": [1, 2, 1]}])"),
                Read::Bad, "slots[0].color[1]: expected a number from 0 to 1, got 2"},
        BadCase{"SlotColourTooShort", File(kBones, R"([{"name": "s", "bone": "arm", "color": [1, 1]}])"),
                Read::Bad, "slots[0].color: expected [r, g, b] or [r, g, b, a], got [1,1]"},
        BadCase{"SlotNegativeWidth", File(kBones, R"([{"name": "s", "bone": "arm", "width": -1}])"),
                Read::Bad, "slots[0].width: must not be negative"},
        BadCase{"AnimationsNotAnObject", File(kBones, kSlots, "[]"), Read::PoseOnly,
                "animations: expected an object, got []"},
        BadCase{"TrackOnNoBone", Anim(R"({"bones": {"leg": {"rotate": [{"time": 0}]}}})"), Read::PoseOnly,
                "animations.a.bones.leg: no bone of that name"},
        BadCase{"UnknownBoneTrack", Anim(R"({"bones": {"arm": {"rotation": [{"time": 0}]}}})"),
                Read::PoseOnly, "animations.a.bones.arm.rotation: unknown track (rotate, translate, scale)"},
        BadCase{"UnknownSlotTrack", Anim(R"({"slots": {"s": {"tint": [{"time": 0}]}}})"), Read::PoseOnly,
                "animations.a.slots.s.tint: unknown track (color, picture)"},
        BadCase{"TrackOnNoSlot", Anim(R"({"slots": {"t": {"color": []}}})"), Read::PoseOnly,
                "animations.a.slots.t: no slot of that name"},
        BadCase{"EmptyTrack", Anim(R"({"bones": {"arm": {"rotate": []}}})"), Read::PoseOnly,
                "animations.a.bones.arm.rotate: needs at least one key"},
        BadCase{"KeyWithoutTime", Anim(R"({"bones": {"arm": {"rotate": [{"value": 3}]}}})"), Read::PoseOnly,
                "animations.a.bones.arm.rotate[0].time: missing"},
        BadCase{"KeysOutOfOrder",
                Anim(R"({"bones": {"arm": {"translate": [{"time": 1}, {"time": 0.5, "x": 2}]}}})"),
                Read::PoseOnly, "animations.a.bones.arm.translate[1].time: earlier than the key before it"},
        BadCase{"KeyValueAsText", Anim(R"({"bones": {"arm": {"scale": [{"time": 0, "y": "big"}]}}})"),
                Read::PoseOnly, "animations.a.bones.arm.scale[0].y: expected a number, got \"big\""},
        BadCase{"UnknownEase", Anim(R"({"bones": {"arm": {"rotate": [{"time": 0, "ease": "wobbly"}]}}})"),
                Read::PoseOnly, "animations.a.bones.arm.rotate[0].ease: unknown ease \"wobbly\""},
        BadCase{"ColourKeyWithoutColour", Anim(R"({"slots": {"s": {"color": [{"time": 0}]}}})"),
                Read::PoseOnly, "animations.a.slots.s.color[0].color: missing"},
        BadCase{"PictureKeyOfTheWrongKind",
                Anim(R"({"slots": {"s": {"picture": [{"time": 0, "picture": 3}]}}})"), Read::PoseOnly,
                "animations.a.slots.s.picture[0].picture: expected a string, got 3"},
        BadCase{"EventWithoutName", Anim(R"({"duration": 1, "events": [{"time": 0.5}]})"), Read::PoseOnly,
                "animations.a.events[0].name: missing"},
        BadCase{"EventBeforeTheStart", Anim(R"({"duration": 1, "events": [{"time": -1, "name": "x"}]})"),
                Read::PoseOnly, "animations.a.events[0].time: must not be negative"},
        BadCase{"NoLength", Anim(R"({"bones": {"arm": {"rotate": [{"time": 0}]}}})"), Read::PoseOnly,
                "animations.a.duration: must be greater than 0"},
        BadCase{"ShorterThanItsKeys", Anim(R"({"duration": 1, "bones": {"arm": {"rotate": [{"time": 2}]}}})"),
                Read::PoseOnly, "animations.a.duration: shorter than its latest key or event (2 s)"}),
    testing_names::ByName());

// With no "duration" given, the later of the last key (0.5) and the last event (0.75) decides,
// here the event. A lone key at time 0 would give no length at all, which is the NoLength case
// above.
TEST(SkeletonRead, TheLengthDefaultsToTheLatestKeyOrEvent) {
    SkeletonData data;
    std::string err;
    auto j = nlohmann::json::parse(
        Anim(R"({"bones": {"arm": {"rotate": [{"time": 0.5}]}}, "events": [{"time": 0.75, "name": "x"}]})"));
    // Has to stop the test on failure, because the next line indexes the first animation.
    ASSERT_EQ(SkeletonData::Parse(j, data, err), Read::Ok) << err;
    EXPECT_FLOAT_EQ(data.animations[0].duration, 0.75f);
}

// The same kind of fault as in the cases above, but met through the component, which has to log it
// with the file's path in front and carry on with the bones and slots.
TEST_F(AnimFixture, ABadAnimationLeavesTheSetUpPoseWithOneMessage) {
    std::string path = WriteSkeleton(
        "Broken", Anim(R"({"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "value": "lots"}]}}})"));
    // Made before the skeleton, because the message is expected while the file loads.
    LogCapture log;
    SkeletonAnim& s = Skeleton(path, false);
    EXPECT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("anims/Broken.json: animations.a.bones.arm.rotate[0].value: expected a number"))
        << log.Text();
    EXPECT_TRUE(s.IsLoaded());
    // The file's one slot is still drawn in its set-up pose, so there is one part, and the same
    // holds after the update below.
    EXPECT_EQ(s.Parts().size(), 1u);
    // Playing what the file meant to have is silent: the file was reported once.
    s.Play("a", true);
    // Queue is tried as well as Play, since both look up an animation by name and neither may
    // complain about "a" here.
    s.Queue("a", false);
    s.Update(0.5f);
    // An empty name means that nothing plays: "a" was dropped with the other animations, so
    // neither call could start it.
    EXPECT_EQ(s.Current(), "");
    EXPECT_EQ(s.Parts().size(), 1u);
    // Another skeleton of the same file shares the verdict without a second message.
    Skeleton(path, false);
    EXPECT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_EQ(log.Warnings(), 0) << log.Text();
}

// Three ways to have no skeleton: a file whose bones are refused, a file that is not JSON, and no
// file. The component has to answer each with one error and then behave as an empty skeleton.
TEST_F(AnimFixture, BadBonesOrAMissingFileDrawNothingAndNeverCrash) {
    // The bone names itself as its parent. A parent must come earlier in the list, so this is
    // refused like an unknown name, and the hierarchy cannot hold a loop.
    std::string bad = WriteSkeleton("NoBones", File(R"([{"name": "a", "parent": "a"}])"));
    // The text stops inside the bones array, so it fails as JSON before there is a field to name.
    std::string malformed = WriteSkeleton("Malformed", R"({"version": 1, "bones": [)");
    for (const std::string& path : {bad, malformed, std::string("anims/Missing")}) {
        // A new capture for each path, so that the count of one error belongs to that file alone.
        LogCapture log;
        SkeletonAnim& s = Skeleton(path, false);
        EXPECT_EQ(log.Errors(), 1) << log.Text();
        EXPECT_TRUE(log.Contains(path)) << log.Text();
        EXPECT_FALSE(s.IsLoaded());
        // From here on, calls a game would make without asking IsLoaded first. They must do
        // nothing, and the queries after them must give empty or zero answers.
        s.Play("idle", true);
        s.Update(1);
        s.SetupPose();
        EXPECT_TRUE(s.Parts().empty());
        EXPECT_EQ(s.Current(), "");
        EXPECT_EQ(s.BoneCount(), 0);
        // Index 0 is already out of range for a skeleton without bones, and the answer is the zero
        // vector.
        EXPECT_EQ(s.BoneWorldPosition(0), Vec3{});
    }
}

// Unlike a bad bone or slot field, a picture that cannot be found does not spoil the file. It
// costs one error naming the picture, and the slot stays among the parts.
TEST_F(AnimFixture, AMissingPictureKeepsItsSlotForAStandIn) {
    std::string path =
        WriteSkeleton("Holes", File(kBones, R"([{"name": "s", "bone": "arm", "picture": "sprites/sample/eye"},
                                 {"name": "t", "bone": "arm", "picture": "sprites/sample/nothing"}])"));
    LogCapture log;
    SkeletonAnim& s = Skeleton(path, true);
    EXPECT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("nothing")) << log.Text();
    // Both slots are drawn, the missing picture's as a stand-in (which the renderer draws for an invalid
    // one).
    ASSERT_EQ(s.Parts().size(), 2u);
    // The part points to a sprite handle, so the first dereference gives the handle and the arrow
    // reaches the sprite. Parts follow the order of the slots: 0 is the eye, 1 the missing
    // picture.
    EXPECT_TRUE((*s.Parts()[0].sprite)->valid());
    EXPECT_FALSE((*s.Parts()[1].sprite)->valid());
}

}  // namespace
}  // namespace engine::test
