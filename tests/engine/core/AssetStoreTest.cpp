// Assets by logical path: plain loads, missing and malformed files, typed records and their cache.
#include <gtest/gtest.h>

#include "engine/assets/Json.h"
#include "tests/ReadableNames.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine::test {
namespace {

class Assets_ : public EngineFixture {
  protected:
    // The root is a subfolder of the temporary directory, so a test can put a file beside it that
    // exists on disk but lies outside the root.
    Assets_() { Assets::SetRoots({dir.path() / "assets"}); }
    TempDir dir;
};

TEST_F(Assets_, LoadsJsonAndTextByLogicalPath) {
    dir.Write("assets/Maps/Map7.json", R"({"idMap": 7, "lsInfo": []})");
    dir.Write("assets/Tut.txt", "Drag to move.\nTap to fire.");
    LogCapture log;
    auto map = Assets::LoadJson("Maps/Map7");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ((*map)["idMap"], 7);
    auto tut = Assets::LoadText("Tut");
    ASSERT_TRUE(tut.has_value());
    EXPECT_EQ(*tut, "Drag to move.\nTap to fire.");
    EXPECT_TRUE(Assets::Exists("Maps/Map7"));
    EXPECT_FALSE(Assets::Exists("Maps/Map8"));
    EXPECT_TRUE(log.entries.empty()) << log.Text();
}

TEST_F(Assets_, LaterRootsFillInWhatTheFirstLacks) {
    dir.Write("generated/Sounds/Shot.json", R"({"gain": 1})");
    dir.Write("assets/Sounds/Shot.json", R"({"gain": 2})");
    dir.Write("generated/Sounds/Boom.json", R"({"gain": 3})");
    // The order given here decides, not the order of writing: Shot is in both folders and the copy
    // under assets wins with 2, while Boom exists only in the second root and is found there.
    Assets::SetRoots({dir.path() / "assets", dir.path() / "generated"});
    EXPECT_EQ((*Assets::LoadJson("Sounds/Shot"))["gain"], 2);
    EXPECT_EQ((*Assets::LoadJson("Sounds/Boom"))["gain"], 3);
}

struct BadCase {
    const char* name;
    const char* logical;
    const char* file;  // written under assets/ unless null
    const char* content;
    std::vector<std::string> mentions;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadAsset : public Assets_, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadAsset, OneErrorNamingTheFile) {
    const BadCase& c = GetParam();
    // A null file writes nothing, which leaves the missing asset and the two forbidden paths to
    // fail on the path alone.
    if (c.file) dir.Write(std::string("assets/") + c.file, c.content);
    LogCapture log;
    EXPECT_FALSE(Assets::LoadJson(c.logical).has_value());
    // Counts entries of every type, so an extra warning fails the test as well.
    ASSERT_EQ(log.entries.size(), 1u) << log.Text();
    EXPECT_EQ(log.entries[0].type, LogType::Error);
    for (const auto& m : c.mentions)
        EXPECT_TRUE(log.Contains(m)) << "'" << m << "' missing in: " << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadAsset,
    ::testing::Values(
        BadCase{"Missing", "Maps/Map99", nullptr, "", {"Maps/Map99.json"}},
        BadCase{"BadLiteral",
                "Maps/Bad",
                "Maps/Bad.json",
                "{\n  \"a\": x\n}",
                {"assets/Maps/Bad.json", "line 2, column 8"}},
        BadCase{"TrailingComma",
                "Maps/Comma",
                "Maps/Comma.json",
                "{\"a\": 1,\n}",
                {"assets/Maps/Comma.json", "line 2, column 1"}},
        BadCase{
            "Truncated", "Maps/Cut", "Maps/Cut.json", "{\"a\": [1, 2", {"assets/Maps/Cut.json", "line 1"}},
        BadCase{"NumberTooLargeForADouble",
                "GameConfig",
                "GameConfig.json",
                "{\"dataGame\": {\"Health\": 1, \"Mana\": 1e400}}",
                {"assets/GameConfig.json: dataGame.Mana: number '1e400' is too large"}},
        BadCase{
            "NegativeOverflowDeepInALevel",
            "Maps/Deep",
            "Maps/Deep.json",
            "{\"lsInfo\": [{}, {\"Grid\": [{\"listEnemy\": [{}, {\"Health\": -1e999}]}]}]}",
            {"assets/Maps/Deep.json: lsInfo[1].Grid[0].listEnemy[1].Health: number '-1e999' is too large"}},
        BadCase{"NestedBeyondAnyAsset",
                "Maps/Nest",
                "Maps/Nest.json",
                "{\"a\": "
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]"
                "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
                {"assets/Maps/Nest.json: a", "nested more than 64 levels deep"}},
        BadCase{"ParentPath", "../outside", nullptr, "", {"../outside"}},
        BadCase{"AbsolutePath", "/etc/passwd", nullptr, "", {"/etc/passwd"}}),
    testing_names::ByName());

// The first two paths climb out of the root to a file that is really there, so its absence cannot
// be what fails them. The third ends inside the root at an existing file and is refused all the
// same for its '..'. Three refusals leave only two errors, as a bare Resolve just returns empty.
TEST_F(Assets_, PathsOutsideTheRootsAreRefusedEvenWhenTheFileExists) {
    dir.Write("outside.json", "{}");
    dir.Write("assets/Maps/Map1.json", "{}");
    LogCapture log;
    EXPECT_FALSE(Assets::LoadJson("../outside").has_value());
    EXPECT_FALSE(Assets::LoadJson("Maps/../../outside").has_value());
    EXPECT_FALSE(Assets::Resolve("Maps/../Maps/Map1", ".json").has_value());
    EXPECT_EQ(log.Errors(), 2);
}

struct Level {
    int32_t idMap = 0;
    std::vector<int32_t> widths;
};

// Returns false on a bad field, with the message in err. The item readers write to the same err
// and carry the prefix lsInfo[i], which is how a message comes to read lsInfo[1].Width. A missing
// Width is no error and is stored as 0, and widths may be partly filled when the read fails.
bool ReadLevel(const nlohmann::json& j, Level& out, std::string& err) {
    JsonFields f(j, "", err);
    f.Require("idMap");
    f.Get("idMap", out.idMap);
    // The contains check has to come before the lookup: indexing a const json object with an
    // absent key is not allowed in nlohmann.
    if (f.ok() && j.contains("lsInfo")) {
        const auto& list = j["lsInfo"];
        for (size_t i = 0; i < list.size() && f.ok(); ++i) {
            JsonFields item(list[i], "lsInfo[" + std::to_string(i) + "]", err);
            int32_t w = 0;
            item.Get("Width", w);
            out.widths.push_back(w);
        }
    }
    return f.ok();
}

TEST_F(Assets_, TypedRecordsAreCachedAndABadOneIsReportedOnce) {
    dir.Write("assets/Maps/Map1.json", R"({"idMap": 1, "lsInfo": [{"Width": 3}, {"Width": 4}]})");
    dir.Write("assets/Maps/Map2.json", R"({"idMap": 2, "lsInfo": [{"Width": 3}, {"Width": "wide"}]})");
    LogCapture log;
    Assets::Reader<Level> reader = ReadLevel;
    const Level* one = Assets::Load<Level>("Maps/Map1", reader);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->idMap, 1);
    EXPECT_EQ(one->widths, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(Assets::Load<Level>("Maps/Map1", reader), one) << "parsed once, then cached";

    // Each bad asset is loaded twice and the log holds two errors in all, one for each name: a
    // failure is remembered too, whether the file is malformed or absent.
    EXPECT_EQ(Assets::Load<Level>("Maps/Map2", reader), nullptr);
    EXPECT_EQ(Assets::Load<Level>("Maps/Map2", reader), nullptr);
    EXPECT_EQ(Assets::Load<Level>("Maps/Map3", reader), nullptr);
    EXPECT_EQ(Assets::Load<Level>("Maps/Map3", reader), nullptr);
    ASSERT_EQ(log.Errors(), 2) << log.Text();
    EXPECT_TRUE(log.Contains("assets/Maps/Map2.json: lsInfo[1].Width: expected an integer, got \"wide\""))
        << log.Text();
    EXPECT_TRUE(log.Contains("Maps/Map3")) << log.Text();
}

TEST_F(Assets_, AReaderThatThrowsIsABadAssetNotACrash) {
    dir.Write("assets/Maps/Map4.json", R"({"idMap": "four"})");
    LogCapture log;
    // The exception leaves the reader before it can return or fill err, so Load itself has to turn
    // it into a null result and one error with the file's name.
    Assets::Reader<Level> strict = [](const nlohmann::json& j, Level& out, std::string&) {
        out.idMap = j.at("idMap").get<int32_t>();  // throws on a string
        return true;
    };
    EXPECT_EQ(Assets::Load<Level>("Maps/Map4", strict), nullptr);
    ASSERT_EQ(log.Errors(), 1) << log.Text();
    EXPECT_TRUE(log.Contains("assets/Maps/Map4.json")) << log.Text();
}

TEST(JsonFieldsTest, NamesTheFieldAndTheValue) {
    struct Case {
        const char* json;
        const char* expectedError;  // "" for none
    };
    // Each row has at most one fault, and fields it lacks are passed over without a message. 3.0
    // counts as an integer; 99999999999 is past the int32 limit of 2147483647, and 4294967296, cut
    // to 32 bits, would pass for 0. Floats end at about 3.4e38, so -1e39 is refused although a
    // double holds it. The last row is no object, yet all six reads together leave one message.
    const Case cases[] = {
        {R"({"n": 3, "f": 1.5, "b": true, "s": "x", "v": [1, 2], "l": [1, 2]})", ""},
        {R"({"n": 3.0})", ""},
        {R"({"n": 3.5})", "n: expected an integer, got 3.5"},
        {R"({"n": 99999999999})", "n: expected an integer, got 99999999999"},
        {R"({"n": 18446744073709551615})", "n: expected an integer, got 18446744073709551615"},
        {R"({"f": "fast"})", "f: expected a number, got \"fast\""},
        {R"({"b": 2})", "b: expected true or false, got 2"},
        {R"({"v": [1]})", "v: expected [x, y] or [x, y, z] of numbers within float range, got [1]"},
        {R"({"v": [1e300, 1]})",
         "v: expected [x, y] or [x, y, z] of numbers within float range, got [1e+300,1]"},
        {R"({"f": 1e300})", "f: expected a number within float range, got 1e+300"},
        {R"({"f": -1e39})", "f: expected a number within float range, got -1e+39"},
        {R"({"l": [1, "two"]})", "l[1]: expected integers, got \"two\""},
        {R"({"l": [1, 4294967296]})", "l[1]: expected integers, got 4294967296"},
        {R"([1])", "expected an object, got [1]"},
    };
    for (const auto& c : cases) {
        std::string err;
        auto j = nlohmann::json::parse(c.json);
        JsonFields f(j, "", err);
        int32_t n = 0;
        float x = 0;
        bool b = false;
        std::string s;
        Vec2 v;
        std::vector<int32_t> l;
        f.Get("n", n);
        f.Get("f", x);
        f.Get("b", b);
        f.Get("s", s);
        f.Get("v", v);
        f.Get("l", l);
        EXPECT_EQ(err, c.expectedError) << c.json;
    }
}

// A designer file read field by field: every bad field is one message and keeps its default, and the fields
// after it are still read; ranged reads refuse values outside the field's sensible range.
TEST(JsonFieldsTest, EachFieldModeKeepsTheRestAndRangesHold) {
    const auto j = nlohmann::json::parse(
        R"({"a": "x", "b": 5, "c": 1e30, "d": 2.5, "size": [1e300, 1], "box": [0.5, 40], "l": [1, 2, 900], "o": {"n": -3}})");
    // A vector instead of a string as the target makes JsonFields gather one message for each bad
    // field: six of the eight reads below report, while b and d succeed.
    std::vector<std::string> problems;
    JsonFields f(j, "kinds.Enemy1", problems);
    int32_t a = 1, b = 0, n = 7;
    float c = 0.5f, d = 0;
    Vec2 size{0.5f, 0.45f}, box{0.5f, 0.45f};
    std::vector<int32_t> l{4};
    f.Get("a", a);
    f.Get("b", b, 0, 10);
    // 1e30 fits a float and fails only on the range, while the 1e300 in size is beyond a float and
    // gets the type message instead of the range one.
    f.Get("c", c, 0.0f, 100.0f);
    f.Get("d", d, 0.0f, 100.0f);
    f.Get("size", size, 0.01f, 10.0f);
    // One element out of range rejects the whole value: 0.5 is fine but 40 is over 10, so box
    // keeps both defaults. In the same way l stays {4} although only 900 is bad.
    f.Get("box", box, 0.01f, 10.0f);
    f.Get("l", l, 0, 100);
    // Child extends the path to kinds.Enemy1.o and reports into the same vector.
    f.Child("o").Get("n", n, 0, 10);
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "kinds.Enemy1.a: expected an integer, got \"x\"",
                  "kinds.Enemy1.c: must be 0..100, got 1e+30",
                  "kinds.Enemy1.size: expected [x, y] or [x, y, z] of numbers within float range, got "
                  "[1e+300,1]",
                  "kinds.Enemy1.box: must be 0.01..10 each, got [0.5, 40]",
                  "kinds.Enemy1.l[2]: must be 0..100, got 900",
                  "kinds.Enemy1.o.n: must be 0..10, got -3",
              }));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 0.5f);
    EXPECT_EQ(d, 2.5f);
    EXPECT_EQ(size, (Vec2{0.5f, 0.45f}));
    EXPECT_EQ(box, (Vec2{0.5f, 0.45f}));
    EXPECT_EQ(l, std::vector<int32_t>{4});
    EXPECT_EQ(n, 7);
}

}  // namespace
}  // namespace engine::test
