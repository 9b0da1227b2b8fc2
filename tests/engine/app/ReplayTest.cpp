// Replay records: what a record holds comes back as written, and a damaged or foreign record is refused with
// one message naming the line and the field.
#include <gtest/gtest.h>

#include "engine/app/Replay.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

// The first line of a valid record, without its line break; each user appends one. The tests below
// read the seed, the arguments and the coin preference back from it.
const char* kHeader = R"({"kind":"input-replay","version":1,"program":"game","seed":7,"args":["--level=3"],)"
                      R"("prefs":{"coin":120}})";

// Frame 1 has no line of its own, frame 2 carries a step, two input events and a preference
// change, and the end line sets the length to 5. Frames without a line are therefore part of the
// record too.
TEST(Replay, ReadsBackWhatWasRecorded) {
    TempDir dir;
    std::string text =
        std::string(kHeader) + "\n" +
        R"({"f":2,"dt":0.02,"in":[["down",0,0.5,0.25],["keydown","UP"]],"prefs":[["coin",50]]})"
        "\n"
        R"({"end":5})"
        "\n";
    std::string why;
    auto r = Replay::Load(dir.Write("r.jsonl", text), why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->header().seed, 7u);
    EXPECT_EQ(r->header().args, std::vector<std::string>{"--level=3"});
    EXPECT_EQ(r->header().prefs.at("coin"), 120);
    EXPECT_EQ(r->frames(), 5);
    EXPECT_TRUE(r->finished());

    // Apply feeds the static Input and writes through the static Prefs, so both start clean here,
    // and the preference change lands in a store held in memory.
    Input::Reset();
    Prefs::OpenInMemory();
    EXPECT_FLOAT_EQ(r->Apply(1), FrameLoop::kHeadlessStep);  // no line: the fixed step, nothing fed
    EXPECT_FLOAT_EQ(r->Apply(2), 0.02f);
    EXPECT_EQ(Prefs::GetInt("coin"), 50);
    // Apply only feeds the events; the touch and the key press are asked for once BeginFrame has
    // started a frame.
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_TRUE(Input::KeyPressed(Key::Up));
    // The recorded finger goes down and is never lifted. Input is shared by the whole test
    // program, so leaving it would hand a held touch to a later test.
    Input::Reset();
}

TEST(Replay, RecordWithoutItsEndLinePlaysWhatItHolds) {
    TempDir dir;
    std::string why;
    auto r =
        Replay::Load(dir.Write("r.jsonl", std::string(kHeader) + "\n" + R"({"f":9,"in":[]})" + "\n"), why);
    ASSERT_TRUE(r) << why;
    // Without an end line the length comes from the last frame line. Frames count from 0, so a
    // last frame of 9 gives 10 frames, and finished() tells such a record from a complete one.
    EXPECT_FALSE(r->finished());
    EXPECT_EQ(r->frames(), 10);
}

// One broken record: the name labels the test case, and the text is the whole content of the file,
// header included.
struct Damaged {
    const char* name;
    std::string text;
    const char* expected;  // part of the message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damaged.
// Failures then show the case's name and not the raw contents of the struct.
void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.name;
}

class ReplayDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(ReplayDamaged, IsRefusedNamingLineAndField) {
    TempDir dir;
    std::string why;
    auto file = dir.Write("r.jsonl", GetParam().text);
    EXPECT_FALSE(Replay::Load(file, why));
    // The message has to name the file as well as the line and field. The expected parts mostly
    // start with a colon because they follow directly after the path.
    EXPECT_NE(why.find(file.string()), std::string::npos) << why;
    EXPECT_NE(why.find(GetParam().expected), std::string::npos) << why;
}

const std::string H = std::string(kHeader) + "\n";
INSTANTIATE_TEST_SUITE_P(
    Table, ReplayDamaged,
    ::testing::Values(Damaged{"Empty", "", "empty, not an input record"},
                      Damaged{"NotJson", "hello\n", ":1: line: not a JSON object"},
                      Damaged{"OtherKind",
                              R"({"kind":"save","version":1,"seed":1})"
                              "\n",
                              ":1: kind: not an input record"},
                      Damaged{"KindNotText",
                              R"({"kind":1,"version":1,"seed":1})"
                              "\n",
                              ":1: kind: not an input record"},
                      Damaged{"OtherVersion",
                              R"({"kind":"input-replay","version":2,"seed":1})"
                              "\n",
                              ":1: version: is 2; this build plays version 1"},
                      Damaged{"NoSeed",
                              R"({"kind":"input-replay","version":1})"
                              "\n",
                              ":1: seed: missing"},
                      Damaged{"BadPref",
                              R"({"kind":"input-replay","version":1,"seed":1,"prefs":{"coin":1e300}})"
                              "\n",
                              ":1: prefs.coin: not a 32-bit whole number"},
                      Damaged{"FramesBackwards",
                              H + R"({"f":5})"
                                  "\n"
                                  R"({"f":3})"
                                  "\n",
                              ":3: f: frame 3 is not after frame 5"},
                      Damaged{"NoFrame",
                              H + R"({"in":[]})"
                                  "\n",
                              ":2: f: missing"},
                      Damaged{"HugeStep",
                              H + R"({"f":1,"dt":1e400})"
                                  "\n",
                              ":2: line: not a JSON object"},
                      Damaged{"NegativeStep",
                              H + R"({"f":1,"dt":-1})"
                                  "\n",
                              ":2: dt: not a time step"},
                      Damaged{"UnknownEvent",
                              H + R"({"f":1,"in":[["jump",0]]})"
                                  "\n",
                              ":2: in[0]: unknown event"},
                      Damaged{"ShortTouch",
                              H + R"({"f":1,"in":[["down",0,0.5]]})"
                                  "\n",
                              ":2: in[0]: a touch is"},
                      Damaged{"FingerOutOfRange",
                              H + R"({"f":1,"in":[["down",999999,0.5,0.5]]})"
                                  "\n",
                              "out of range"},
                      Damaged{"UnknownKey",
                              H + R"({"f":1,"in":[["keydown","F99"]]})"
                                  "\n",
                              ":2: in[0]: unknown key"},
                      Damaged{"LinesAfterEnd",
                              H + R"({"end":3})"
                                  "\n"
                                  R"({"f":4})"
                                  "\n",
                              ":3: end: lines after the end line"},
                      Damaged{"EndBeforeFrames",
                              H + R"({"f":8})"
                                  "\n"
                                  R"({"end":3})"
                                  "\n",
                              ":3: end: comes before"}),
    testing_names::ByName());

TEST(Replay, AFolderIsNoRecord) {
    TempDir dir;
    std::string why;
    // The path exists but is a directory, so refusing it takes a check of the file type and not
    // just of existence.
    EXPECT_FALSE(Replay::Load(dir.path(), why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
