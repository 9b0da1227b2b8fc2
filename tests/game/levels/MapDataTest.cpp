// Reading level and path assets: values land in the right fields, missing ones keep the record defaults,
// and a bad value is reported with its full field path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/Kinds.h"
#include "game/levels/MapData.h"
#include "game/levels/PathData.h"

namespace game {
namespace {

using nlohmann::json;

// The first wave uses values that differ from the record defaults checked further down, so a field
// the reader skipped would fail its own line. The second wave and the bare object at the end then
// pin those defaults, for a wave and for the level itself.
TEST(MapDataTest, ReadsALevel) {
    const json j = json::parse(R"({
      "haveBoss": true, "typeBoss": 2,
      "lsInfo": [
        {"TextWave": "Scouts", "Width": 9, "row": 4, "column": 8, "idThienThach": -1,
         "posSafe": [[0, -4]], "posUnSafe": [[1.5, -2, 0.25], [2, -3]], "TypeSort": 2, "Distance": 0.75,
         "Bonus": [2, 3, 0, 0, 1], "Time": 1.5, "Speed": 2.5, "namePath": ["", ""], "posStart": [-4.5, 3],
         "rotation": true, "Count": 12, "Loop": true, "isFreeStyle": true,
         "Grid": [{"listEnemy": [{"Type": 3, "Health": 4, "dx": 1, "dy": 2, "Delay": 0.5, "Speed": 1, "Arrow": -1},
                                 {"Type": 20, "Health": 5.0}]},
                  {"listEnemy": []}]},
        {}
      ]})");
    MapData map;
    std::string error;
    ASSERT_TRUE(ReadMapData(j, map, error)) << error;
    EXPECT_TRUE(map.haveBoss);
    EXPECT_EQ(map.typeBoss, TypeBoss::Boss3);
    // This has to be an ASSERT, which leaves the test on failure: the lines below index lsInfo[0]
    // and lsInfo[1], and a short list would be read out of bounds.
    ASSERT_EQ(map.lsInfo.size(), 2u);

    const InfoMap& w = map.lsInfo[0];
    EXPECT_EQ(w.TextWave, "Scouts");
    EXPECT_EQ(w.Width, 9);
    EXPECT_EQ(w.row, 4);
    EXPECT_EQ(w.column, 8);
    EXPECT_EQ(w.idThienThach, -1);
    ASSERT_EQ(w.posSafe.size(), 1u);
    EXPECT_EQ(w.posSafe[0], engine::Vec3(0, -4, 0));  // two numbers: z is 0
    ASSERT_EQ(w.posUnSafe.size(), 2u);
    EXPECT_EQ(w.posUnSafe[0], engine::Vec3(1.5f, -2, 0.25f));
    EXPECT_EQ(w.TypeSort, 2);
    EXPECT_FLOAT_EQ(w.Distance, 0.75f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(w.Bonus, (std::vector<int32_t>{2, 3, 0, 0, 1}));
    EXPECT_FLOAT_EQ(w.Time, 1.5f);
    EXPECT_FLOAT_EQ(w.Speed, 2.5f);
    EXPECT_EQ(w.namePath, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(w.posStart, engine::Vec2(-4.5f, 3));
    EXPECT_TRUE(w.rotation);
    EXPECT_EQ(w.Count, 12);
    EXPECT_TRUE(w.Loop);
    EXPECT_TRUE(w.isFreeStyle);
    // Grid is optional, so it must be known to hold a list before it is dereferenced below.
    ASSERT_TRUE(w.Grid.has_value());
    ASSERT_EQ(w.Grid->size(), 2u);
    // The count is of enemies over the whole wave, 2 in the first list plus 0 in the second, and
    // an empty listEnemy is accepted.
    EXPECT_EQ(EnemyCount(w), 2u);
    const InfoEnemy& e = (*w.Grid)[0].listEnemy[0];
    EXPECT_EQ(e.Type, TypeEnemy::Enemy4);
    EXPECT_EQ(e.Health, 4);
    EXPECT_EQ(e.dx, 1);
    EXPECT_EQ(e.dy, 2);
    EXPECT_FLOAT_EQ(e.Delay, 0.5f);
    EXPECT_FLOAT_EQ(e.Speed, 1);
    EXPECT_EQ(e.Arrow, -1);
    // Kind numbers do not map to names by a fixed offset: 3 is Enemy4, yet 20 is Enemy18. Look a
    // kind up by its enumerator instead of computing it from the digits in its name.
    EXPECT_EQ((*w.Grid)[0].listEnemy[1].Type, TypeEnemy::Enemy18);
    EXPECT_EQ((*w.Grid)[0].listEnemy[1].Health, 5);  // 5.0 is a whole number

    // An empty wave object keeps every default: zeros, empty lists, no title and no Grid. Note that the
    // default idThienThach of 0 is a meteor wave; real levels say -1.
    const InfoMap& d = map.lsInfo[1];
    EXPECT_FALSE(d.TextWave.has_value());
    EXPECT_FALSE(d.Grid.has_value());
    EXPECT_EQ(d.Width, 0);
    EXPECT_EQ(d.idThienThach, 0);
    EXPECT_TRUE(d.posSafe.empty() && d.posUnSafe.empty() && d.Bonus.empty() && d.namePath.empty());
    EXPECT_EQ(d.posStart, engine::Vec2());
    EXPECT_FALSE(d.rotation || d.Loop || d.isFreeStyle);

    MapData empty;
    // An object with no keys is a valid level, so the read succeeds and gives no waves and the
    // first boss kind.
    ASSERT_TRUE(ReadMapData(json::object(), empty, error));
    EXPECT_TRUE(empty.lsInfo.empty());
    EXPECT_FALSE(empty.haveBoss);
    EXPECT_EQ(empty.typeBoss, TypeBoss::Boss1);
}

// An explicit null is treated like a missing key, both for the optional fields, which stay unset,
// and for a plain number such as Width, which stays 0 instead of failing as "expected a number".
TEST(MapDataTest, NullMeansAbsent) {
    InfoMap w;
    std::string error;
    ASSERT_TRUE(ReadInfoMap(json::parse(R"({"TextWave": null, "Grid": null, "Width": null})"), w, error))
        << error;
    EXPECT_FALSE(w.TextWave.has_value());
    EXPECT_FALSE(w.Grid.has_value());
    EXPECT_EQ(w.Width, 0);
}

// Each row pairs a level text with the exact message it must produce. List positions in a message
// count from 0: in the first row the bad Health belongs to the fourth enemy of the third wave,
// hence lsInfo[2] and listEnemy[3].
TEST(MapDataTest, BadValuesNameTheirField) {
    struct Case {
        std::string level;
        std::string error;
    };
    // The highest kinds come from the kind tables, so that a new kind's row does not break this table.
    const std::string enemies = "0.." + std::to_string(kinds::kLastEnemy) + ")";
    // One past the highest kind is the smallest number that must be refused, so this tests the
    // upper bound exactly; the row with -1 tests the lower one.
    const std::string past = std::to_string(kinds::kLastEnemy + 1);
    const std::string bosses = "0.." + std::to_string(kinds::kLastBoss) + ")";
    const std::string pastBoss = std::to_string(kinds::kLastBoss + 1);
    // The rows cover wrong types, fractions where a whole number is needed, numbers too big for a
    // float (3e+39, against a limit of about 3.4e+38), unknown kinds and points of the wrong
    // length. The messages are compared whole, so rewording one in the reader means changing its
    // row here.
    const Case cases[] = {
        {R"({"lsInfo": [{}, {}, {"Grid": [{"listEnemy": [{}, {}, {}, {"Health": "abc"}]}]}]})",
         R"(lsInfo[2].Grid[0].listEnemy[3].Health: expected a number, got "abc")"},
        {R"({"lsInfo": [{"Grid": [{"listEnemy": [{"Health": 2.5}]}]}]})",
         "lsInfo[0].Grid[0].listEnemy[0].Health: expected a whole number, got 2.5"},
        {R"({"lsInfo": [{"Grid": [{"listEnemy": [{"Type": )" + past + "}]}]}]}",
         "lsInfo[0].Grid[0].listEnemy[0].Type: " + past + " is not an enemy kind (" + enemies},
        {R"({"lsInfo": [{"Grid": [{"listEnemy": [{"Type": -1}]}]}]})",
         "lsInfo[0].Grid[0].listEnemy[0].Type: -1 is not an enemy kind (" + enemies},
        {R"({"lsInfo": [{"Grid": [{"listEnemy": [{"Delay": 3000000000000000000000000000000000000000}]}]}]})",
         "lsInfo[0].Grid[0].listEnemy[0].Delay: number out of range: 3e+39"},
        {R"({"lsInfo": [{"Grid": [{"listEnemy": {}}]}]})",
         "lsInfo[0].Grid[0].listEnemy: expected a list [...], got {}"},
        {R"({"lsInfo": [{"Grid": {}}]})", "lsInfo[0].Grid: expected a list [...], got {}"},
        {R"({"lsInfo": [{"Grid": [7]}]})", "lsInfo[0].Grid[0]: expected an object {...}, got 7"},
        {R"({"lsInfo": [{"posSafe": [[1]]}]})",
         "lsInfo[0].posSafe[0]: expected [x, y] or [x, y, z], got [1]"},
        {R"({"lsInfo": [{"posUnSafe": [[1, 2, 3, 4]]}]})",
         "lsInfo[0].posUnSafe[0]: expected [x, y] or [x, y, z], got [1,2,3,4]"},
        {R"({"lsInfo": [{"posSafe": [[1, "y"]]}]})",
         R"(lsInfo[0].posSafe[0][1]: expected a number, got "y")"},
        {R"({"lsInfo": [{"posStart": [1, 2, 3]}]})", "lsInfo[0].posStart: expected [x, y], got [1,2,3]"},
        {R"({"lsInfo": [{"namePath": ["a", 3]}]})", R"(lsInfo[0].namePath[1]: expected a text "...", got 3)"},
        {R"({"lsInfo": [{"TextWave": 3}]})", R"(lsInfo[0].TextWave: expected a text "...", got 3)"},
        {R"({"lsInfo": [{"Loop": 1}]})", "lsInfo[0].Loop: expected true or false, got 1"},
        {R"({"lsInfo": [{"Bonus": [2, "3"]}]})", R"(lsInfo[0].Bonus[1]: expected a number, got "3")"},
        {R"({"lsInfo": [5]})", "lsInfo[0]: expected an object {...}, got 5"},
        {R"({"lsInfo": {"a": 1}})", R"(lsInfo: expected a list [...], got {"a":1})"},
        {R"({"haveBoss": "yes"})", R"(haveBoss: expected true or false, got "yes")"},
        {R"({"typeBoss": )" + pastBoss + "}", "typeBoss: " + pastBoss + " is not a boss kind (" + bosses},
        {R"([])", "(top level): expected an object {...}, got []"},
        {R"({"lsInfo": [{"TextWave": "a very long title that goes on and on and on"}], "haveBoss": 2})",
         "haveBoss: expected true or false, got 2"},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps one row's outcome from hiding another's.
        MapData map;
        map.haveBoss = true;  // a failed read must leave the record alone
        std::string error;
        EXPECT_FALSE(ReadMapData(json::parse(c.level), map, error)) << c.level;
        EXPECT_EQ(error, c.error) << c.level;
        // The first row holds two good waves before the bad one, and the last row's only fault
        // lies outside lsInfo, yet no wave may reach the caller. Checking haveBoss as well catches
        // a reader that resets the record to its defaults before it fails.
        EXPECT_TRUE(map.haveBoss && map.lsInfo.empty()) << c.level;
    }
}

// Path assets follow the same rules as levels: two numbers give a point with z 0, missing fields
// keep defaults, and a failed read changes nothing.
TEST(MapDataTest, ReadsPaths) {
    PathData path;
    std::string error;
    ASSERT_TRUE(ReadPathData(json::parse(R"({"bShowPath": true, "lineType": 1, "points": [[0, 0], [1, 2, 3]],
                                             "linePoints": [[0, 0, 0], [1, 2, 3]]})"),
                             path, error))
        << error;
    EXPECT_TRUE(path.bShowPath);
    EXPECT_EQ(path.lineType, PathLineType::CatmullRomCurve);
    EXPECT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.startPoint(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(path.endPoint(), engine::Vec3(1, 2, 3));

    PathData empty;
    ASSERT_TRUE(ReadPathData(json::object(), empty, error));
    EXPECT_EQ(empty.lineType, PathLineType::Straight);
    // A path without points answers with the zero vector, so asking for its start does not read
    // from an empty list.
    EXPECT_EQ(empty.startPoint(), engine::Vec3());

    const std::pair<const char*, const char*> bad[] = {
        {R"({"linePoints": [[0, 0], [1, "x"]]})", R"(linePoints[1][1]: expected a number, got "x")"},
        {R"({"points": 3})", "points: expected a list [...], got 3"},
        {R"({"lineType": 3})",
         "lineType: 3 is not a line type (0 Straight, 1 CatmullRomCurve, 2 BezierCurve)"},
        {R"({"bShowPath": 0})", "bShowPath: expected true or false, got 0"},
    };
    // The path filled above is passed in again on purpose, so that the check after the loop can
    // see whether a failed read touched it. Three of the rows do not mention bShowPath, and a
    // reset to defaults would turn it off.
    for (const auto& [text, want] : bad) {
        EXPECT_FALSE(ReadPathData(json::parse(text), path, error)) << text;
        // The same string serves every row, so a message has to replace the previous one, not be
        // added to it.
        EXPECT_EQ(error, want) << text;
    }
    EXPECT_TRUE(path.bShowPath);  // left as it was
}

}  // namespace
}  // namespace game
