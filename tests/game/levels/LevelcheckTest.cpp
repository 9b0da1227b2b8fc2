// The level validator catches broken copies of a sound level, and names the file, wave and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tools/levelcheck/LevelCheck.h"

namespace game::levelcheck {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One grid wave, one path wave, one meteor wave and the boss wave (which needs no Grid).
json SoundLevel() {
    // The broken cases below rely on these positions. Wave 1 has enemies in cells (0, 0) and (6,
    // 0) in its first group and (3, 1) in its second. The two meteors of wave 3 share cell (0, 0)
    // and still pass, so the rule of one enemy per cell does not cover meteors.
    return json::parse(R"({
      "haveBoss": true, "typeBoss": 0,
      "lsInfo": [
        {"TextWave": "grid", "Width": 7, "idThienThach": -1, "TypeSort": 1, "Distance": 0.8, "Bonus": [2, 3, 0, 1],
         "Time": 1.5, "namePath": [""], "posStart": [-4.5, 3], "Count": 3,
         "Grid": [{"listEnemy": [{"Type": 0, "Health": 2, "dx": 0, "dy": 0, "Arrow": 1},
                                 {"Type": 1, "Health": 2, "dx": 6, "dy": 0, "Arrow": -1}]},
                  {"listEnemy": [{"Type": 20, "Health": 3, "dx": 3, "dy": 1, "Delay": 1.5, "Arrow": 1}]}]},
        {"Width": 8, "idThienThach": -1, "Distance": 0.75, "Bonus": [0, 0], "Speed": 2,
         "namePath": ["arc_left", "arc_right"], "rotation": true, "Count": 2,
         "Grid": [{"listEnemy": [{"Type": 5, "Health": 3, "dx": 1, "dy": 0, "Arrow": -1},
                                 {"Type": 6, "Health": 3, "dx": 2, "dy": 0, "Arrow": 1}]}]},
        {"Width": 7, "idThienThach": 2, "Distance": 0.8, "Bonus": [1, 1, 4], "Speed": 1.5, "Count": 2,
         "Grid": [{"listEnemy": [{"Type": 11, "Health": 5, "dx": 0, "dy": 0}, {"Type": 13, "Health": 5, "dx": 0, "dy": 0}]}]},
        {"TextWave": "boss", "Width": 7, "idThienThach": -1, "Distance": 0.8, "Bonus": [0, 0]}
      ]})");
}

// Stands in for the lookup in the asset folder. An empty string accepts the name; other text is
// appended to the message after the quoted path name.
std::string KnownPaths(std::string_view name) {
    if (name == "arc_left" || name == "arc_right") return "";
    return "no such path (Paths/" + std::string(name) + ".json)";
}

// The kinds of the full game: enemies 0-10 and 14-21 (21 the barrier), the three meteors 11-13, the space
// ship 22, and here one boss, kind 0.
LevelTemplates FullGame() {
    // Each table is indexed by the kind number, and its length sets the highest kind it can hold:
    // 22 entries cover kinds 0 to 21, and 23 are needed to reach the space ship at 22.
    LevelTemplates t;
    t.enemy.assign(22, true);
    t.spaceShip.assign(23, false);
    t.spaceShip[22] = true;
    // Taking the meteors out of the enemy table leaves 0-10 and 14-21, the very ranges the
    // messages print. It also makes a meteor in a grid wave a mistake that can be detected.
    for (int m = 11; m <= 13; ++m) t.enemy[static_cast<std::size_t>(m)] = false;
    t.meteor.assign(14, false);
    for (int m = 11; m <= 13; ++m) t.meteor[static_cast<std::size_t>(m)] = true;
    t.boss = {true};
    return t;
}

// The file name is just a label for the messages; the level comes from memory and nothing is read
// from disk.
std::vector<std::string> Check(const json& level) {
    return CheckLevel(level, "Maps/Map3.json", FullGame(), KnownPaths);
}

// The cases below mean something only if the level they start from has no failures, so that a
// message found there comes from the change made.
TEST(LevelcheckTest, SoundLevelPasses) {
    EXPECT_EQ(Check(SoundLevel()), std::vector<std::string>{});
}

TEST(LevelcheckTest, BrokenCopiesAreNamed) {
    // A cell lies at x = (dx - Width / 2) * Distance and y = 4 - dy * Distance. With Width 7 and
    // Distance 1.2, column 0 is at -3.5 * 1.2 = -4.2, left of -3.6. Row 16 at 0.8 gives 4 - 12.8 =
    // -8.8, below -6.4.
    const std::string kOutside =
        ", outside the field where shots hurt (-3.6 < x < 3.6, y above -6.4): nothing could shoot it down "
        "there "
        "and the wave would never end";
    // breakIt changes a copy of the sound level in place. message is the complete text expected,
    // so a change of wording in the checker has to be repeated here.
    struct Case {
        const char* label;
        std::function<void(json&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {"missing Grid", [](json& j) { j["lsInfo"][0].erase("Grid"); },
         "Maps/Map3.json: wave 1: Grid: missing; every wave but the boss wave needs its enemies"},
        {"empty Grid", [](json& j) { j["lsInfo"][1]["Grid"] = json::array(); },
         "Maps/Map3.json: wave 2: Grid: has no enemies; the wave would never start, so the level would never "
         "end"},
        {"Bonus with one entry", [](json& j) { j["lsInfo"][1]["Bonus"] = {0}; },
         "Maps/Map3.json: wave 2: Bonus: needs at least 2 entries (least and most bonus draws), has 1"},
        {"Bonus draws with no kinds",
         [](json& j) {
             // Two entries are enough while the most draws are 0, as in wave 2 before this change.
             // With up to 2 draws there must be at least one kind to draw from.
             j["lsInfo"][1]["Bonus"] = {0, 2};
         },
         "Maps/Map3.json: wave 2: Bonus: needs at least 3 entries when Bonus[1] > 0"},
        {"Bonus least above most",
         [](json& j) {
             // The third entry is a valid kind, which leaves the order of the first two, 3 above
             // 2, as the thing to report.
             j["lsInfo"][0]["Bonus"] = {3, 2, 0};
         },
         "Maps/Map3.json: wave 1: Bonus: Bonus[0] is above Bonus[1]"},
        {"Bonus kind out of range",
         [](json& j) {
             // Entries from index 2 on are weapon kinds. The 0 is accepted and the 9 is not, and
             // the message gives its index in the whole list, 3.
             j["lsInfo"][0]["Bonus"] = {1, 2, 0, 9};
         },
         "Maps/Map3.json: wave 1: Bonus[3]: 9 is not a weapon kind (TypeBullet 0..8)"},
        {"unknown path", [](json& j) { j["lsInfo"][1]["namePath"][1] = "arc_rihgt"; },
         "Maps/Map3.json: wave 2: namePath[1]: path \"arc_rihgt\": no such path (Paths/arc_rihgt.json)"},
        {"path wave with one name", [](json& j) { j["lsInfo"][1]["namePath"] = {"arc_left"}; },
         "Maps/Map3.json: wave 2: namePath: a path wave needs 2 entries (\"\" as the second sends everyone "
         "along the first)"},
        {"grid wave without namePath", [](json& j) { j["lsInfo"][0].erase("namePath"); },
         "Maps/Map3.json: wave 1: namePath: needs at least 1 entry (\"\" for a grid wave)"},
        {"meteor kind in a grid wave",
         [](json& j) { j["lsInfo"][0]["Grid"][1]["listEnemy"][0]["Type"] = 12; },
         "Maps/Map3.json: wave 1: Grid[1].listEnemy[0].Type: 12 has no enemy template; grid and path waves "
         "take 0-10, 14-21"},
        {"forgotten idThienThach makes a meteor wave", [](json& j) { j["lsInfo"][1].erase("idThienThach"); },
         "Maps/Map3.json: wave 2: Grid[0].listEnemy[0].Type: 5 has no meteor template; a meteor wave "
         "(idThienThach 0, -1 marks other waves) takes 11-13"},
        {"meteor entry side outside the known ones", [](json& j) { j["lsInfo"][2]["idThienThach"] = 4; },
         "Maps/Map3.json: wave 3: idThienThach: 4 is not a meteor entry side (1 straight down, 2 from the "
         "right, 3 from the left; -1 for a wave without meteors)"},
        {"space ship without a template",
         [](json& j) {
             // Kind 5 is a good enemy kind, but space ships are looked up in a table of their own.
             // Cell (3, 2) is free and the ship has a side, so the kind is what is wrong.
             j["lsInfo"][0]["SpaceShips"] =
                 json::parse(R"([{"Type": 5, "Health": 5, "dx": 3, "dy": 2, "Arrow": 1}])");
         },
         "Maps/Map3.json: wave 1: SpaceShips[0].Type: 5 has no space-ship template; space ships are kind 22"},
        {"space ship without a side",
         [](json& j) {
             // With Arrow left out the field reads as 0, which is neither of the two sides.
             j["lsInfo"][0]["SpaceShips"] = json::parse(R"([{"Type": 22, "Health": 5, "dx": 3, "dy": 2}])");
         },
         "Maps/Map3.json: wave 1: SpaceShips[0].Arrow: 0 is not a side (1 slides in from the right, -1 from "
         "the "
         "left)"},
        {"space ship in a grid", [](json& j) { j["lsInfo"][0]["Grid"][1]["listEnemy"][0]["Type"] = 22; },
         "Maps/Map3.json: wave 1: Grid[1].listEnemy[0].Type: 22 has no enemy template; grid and path waves "
         "take 0-10, 14-21 (space ships go in SpaceShips)"},
        {"space ship on an enemy's cell",
         [](json& j) {
             // Ships and grid enemies share one set of cells. The ship is the one reported, and
             // the enemy that already holds (0, 0) is named as the owner.
             j["lsInfo"][0]["SpaceShips"] =
                 json::parse(R"([{"Type": 22, "Health": 5, "dx": 0, "dy": 0, "Arrow": -1}])");
         },
         "Maps/Map3.json: wave 1: SpaceShips[0]: cell (0, 0) is already taken by Grid[0].listEnemy[0]"},
        {"column outside the grid", [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][1]["dx"] = 7; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[1].dx: column 7 is outside the grid (0..6 for Width 7)"},
        // Shots hurt only inside the field: an enemy resting in a cell outside it could never be shot down.
        {"a formation too wide for the field", [](json& j) { j["lsInfo"][0]["Distance"] = 1.2; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0]: cell (0, 0) lies at x -4.2, y 4 for Width 7 and "
         "Distance 1.2" +
             kOutside},
        {"an enemy past the right edge", [](json& j) { j["lsInfo"][0]["Distance"] = 1.5; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[1]: cell (6, 0) lies at x 3.75, y 4 for Width 7 and "
         "Distance 1.5" +
             kOutside},
        {"an enemy below the field", [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][0]["dy"] = 16; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0]: cell (0, 16) lies at x -2.8, y -8.8 for Width 7 and "
         "Distance 0.8" +
             kOutside},
        {"a path bird whose path ends in a cell outside the field",
         [](json& j) { j["lsInfo"][1]["Distance"] = 2; },
         "Maps/Map3.json: wave 2: Grid[0].listEnemy[0]: cell (1, 0) lies at x -6, y 4 for Width 8 and "
         "Distance 2" +
             kOutside},
        {"a space ship beyond the side",
         [](json& j) {
             // The ship stands in the last column of eight. At the wave's usual spacing of 0.75 it
             // would be at (7 - 4) * 0.75 = 2.25, well inside the field.
             j["lsInfo"][1]["SpaceShips"] =
                 json::parse(R"([{"Type": 22, "Health": 5, "dx": 7, "dy": 2, "Arrow": 1}])");
             // Now x becomes 3 * 1.25 = 3.75, just past 3.6. The path bird in column 1 moves to
             // -3.75 and is outside too, so this copy has more than one failure.
             j["lsInfo"][1]["Distance"] = 1.25;
         },
         "Maps/Map3.json: wave 2: SpaceShips[0]: cell (7, 2) lies at x 3.75, y 1.5 for Width 8 and Distance "
         "1.25" +
             kOutside},
        {"two enemies in one cell",
         [](json& j) {
             // The enemy of the second group moves from (3, 1) onto the cell of the first group's
             // second enemy, which shows that cells are compared across groups. Its Delay of 1.5
             // does not excuse it.
             j["lsInfo"][0]["Grid"][1]["listEnemy"][0].update({{"dx", 6}, {"dy", 0}});
         },
         "Maps/Map3.json: wave 1: Grid[1].listEnemy[0]: cell (6, 0) is already taken by "
         "Grid[0].listEnemy[1]"},
        {"no health", [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][0]["Health"] = 0; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0].Health: must be 1..100000, is 0"},
        {"grid wave without Time", [](json& j) { j["lsInfo"][0]["Time"] = 0; },
         "Maps/Map3.json: wave 1: Time: a grid wave needs a Time above 0 and at most 20, is 0"},
        {"path wave without Speed", [](json& j) { j["lsInfo"][1].erase("Speed"); },
         "Maps/Map3.json: wave 2: Speed: a path wave needs a Speed above 0 and at most 30, is 0"},
        {"meteor wave without Speed", [](json& j) { j["lsInfo"][2]["Speed"] = -1; },
         "Maps/Map3.json: wave 3: Speed: a meteor wave needs a Speed above 0 and at most 30, is -1"},
        {"no columns", [](json& j) { j["lsInfo"][3]["Width"] = 0; },
         "Maps/Map3.json: wave 4: Width: must be 1..16 columns, is 0"},
        {"no spacing", [](json& j) { j["lsInfo"][0]["Distance"] = 0; },
         "Maps/Map3.json: wave 1: Distance: must be above 0 and at most 2, is 0"},
        {"negative Count", [](json& j) { j["lsInfo"][0]["Count"] = -1; },
         "Maps/Map3.json: wave 1: Count: must be 0..120, is -1"},
        {"boss level whose boss wave lost its Grid-free status", [](json& j) { j["haveBoss"] = false; },
         "Maps/Map3.json: wave 4: namePath: needs at least 1 entry (\"\" for a grid wave)"},
        {"typo in a field name", [](json& j) { j["lsInfo"][2]["Widht"] = 7; },
         "Maps/Map3.json: wave 3: Widht: unknown field"},
        {"typo in an enemy field", [](json& j) { j["lsInfo"][0]["Grid"][1]["listEnemy"][0]["Dealy"] = 1; },
         "Maps/Map3.json: wave 1: Grid[1].listEnemy[0].Dealy: unknown field"},
        {"wrong type deep down", [](json& j) { j["lsInfo"][0]["Grid"][1]["listEnemy"][0]["Health"] = "abc"; },
         "Maps/Map3.json: wave 1: Grid[1].listEnemy[0].Health: expected a number, got \"abc\""},
        {"a wave that is not an object", [](json& j) { j["lsInfo"][1] = 4; },
         "Maps/Map3.json: wave 2: (the wave): expected an object {...}, got 4"},
        {"no waves", [](json& j) { j["lsInfo"] = json::array(); },
         "Maps/Map3.json: lsInfo: has no waves; the level would be won before it starts"},
        {"too many waves",
         [](json& j) {
             // Fifty copies of the first wave are added to the four that exist, hence the 54 in
             // the message.
             for (int i = 0; i < 50; ++i) j["lsInfo"].push_back(j["lsInfo"][0]);
         },
         "Maps/Map3.json: lsInfo: 54 waves; a level holds at most 50"},
        {"boss kind without a template", [](json& j) { j["typeBoss"] = 3; },
         "Maps/Map3.json: typeBoss: 3 is not a boss kind with a template; boss kinds the game has: 0"},
        {"boss level without a boss kind", [](json& j) { j["typeBoss"] = -1; },
         "Maps/Map3.json: typeBoss: -1 is not a boss kind with a template; boss kinds the game has: 0"},
        {"too many enemies",
         [](json& j) {
             // The first group grows from 2 to 121 enemies. The one in the second group makes 122,
             // so the limit applies to the wave and not to a single group.
             json& list = j["lsInfo"][0]["Grid"][0]["listEnemy"];
             while (list.size() <= 120) list.push_back(list[0]);
         },
         "Maps/Map3.json: wave 1: Grid: 122 enemies; a wave holds at most 120"},
        {"two billion bonus draws",
         [](json& j) {
             // The number still fits a 32-bit int, so it can be read without overflow; the limit
             // on draws is what has to stop it.
             j["lsInfo"][0]["Bonus"] = {0, 2000000000, 1};
         },
         "Maps/Map3.json: wave 1: Bonus[1]: 2000000000 bonus draws; a wave draws at most 30"},
        {"an enemy that never comes",
         [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][0]["Delay"] = 1e9; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0].Delay: must be 0..60 seconds, is 1000000000"},
        {"an enemy far below the grid",
         [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][0]["dy"] = 500; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0].dy: row 500 is outside the rows 0..16"},
        {"health no player can shoot away",
         [](json& j) { j["lsInfo"][0]["Grid"][0]["listEnemy"][0]["Health"] = 2000000000; },
         "Maps/Map3.json: wave 1: Grid[0].listEnemy[0].Health: must be 1..100000, is 2000000000"},
        {"a float beyond float range", [](json& j) { j["lsInfo"][0]["Time"] = 1e300; },
         "Maps/Map3.json: wave 1: Time: number out of range: 1e+300"},
        {"markers by the thousand",
         [](json& j) {
             // The sound level has no posSafe. Indexing a missing key creates a null, which the
             // first push_back turns into an array. Seventeen markers are one more than allowed.
             for (int i = 0; i < 17; ++i) j["lsInfo"][0]["posSafe"].push_back({0, 0});
         },
         "Maps/Map3.json: wave 1: posSafe: 17 markers; at most 16"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so changes do not add up from one case to the next.
        json level = SoundLevel();
        c.breakIt(level);
        const auto failures = Check(level);
        // The message may stand anywhere in the list, since one change can break several rules.
        // When it is missing, just the first failure is printed as a hint.
        EXPECT_NE(std::find(failures.begin(), failures.end(), c.message), failures.end())
            << c.label << "\nwanted: " << c.message << "\ngot:\n"
            << (failures.empty() ? std::string("(nothing)") : failures.front());
    }
}

// Meteors cross the field and birds of a looping path wave never settle: where their cells lie is no matter.
TEST(LevelcheckTest, OnlyEnemiesThatComeToRestInACellNeedItInsideTheField) {
    json level = SoundLevel();
    // At this spacing the birds in columns 1 and 2 of eight would rest at x = -6 and -4, both
    // outside the field. Loop is what spares them.
    level["lsInfo"][1]["Distance"] = 2;
    level["lsInfo"][1]["Loop"] = true;
    level["lsInfo"][2]["Distance"] = 2;
    level["lsInfo"][2]["Grid"][0]["listEnemy"][0]["dy"] = 12;  // a slanting meteor starts high above
    EXPECT_EQ(Check(level), std::vector<std::string>{});
    level["lsInfo"][1]["Loop"] = false;
    // Loop is the one thing changed back, so the two failures come from the two birds; the meteor
    // wave still adds none.
    EXPECT_EQ(Check(level).size(), 2u) << "once through, the two path birds glide into their cells";
}

// A missile bird is refused only where the game has no missile for it to launch; once per kind and wave.
TEST(LevelcheckTest, AMissileBirdNeedsTheMissile) {
    json level = SoundLevel();
    // The two birds of kind 14 sit in different groups, to show that one message covers the whole
    // wave.
    level["lsInfo"][0]["Grid"][0]["listEnemy"][1]["Type"] = 14;
    level["lsInfo"][0]["Grid"][1]["listEnemy"][0]["Type"] = 14;
    EXPECT_EQ(Check(level), std::vector<std::string>{});
    LevelTemplates noMissile = FullGame();
    noMissile.missile = false;
    // The complete list is compared: a second message for the bird in the other group would fail
    // here. The bird named is the first in grid order.
    EXPECT_EQ(CheckLevel(level, "Maps/Map3.json", noMissile, KnownPaths),
              std::vector<std::string>{"Maps/Map3.json: wave 1: Grid[0].listEnemy[1].Type: 14 fires homing "
                                       "missiles, but the game has no missile template"});
    // A missing missile template is no fault by itself; a level without missile birds passes as
    // before.
    EXPECT_EQ(CheckLevel(SoundLevel(), "Maps/Map3.json", noMissile, KnownPaths), std::vector<std::string>{});
}

TEST(LevelcheckTest, BrokenPathAssets) {
    // Two control points make one segment, and one segment needs 20 samples and the end point, so
    // 21. The asset holds 2.
    const auto layout = CheckPath(
        json::parse(R"({"points": [[0, 0], [1, 0]], "linePoints": [[0, 0], [1, 0]]})"), "Paths/short.json");
    EXPECT_EQ(layout, std::vector<std::string>{
                          "Paths/short.json: linePoints: holds 2 points; 2 control points need 21 (20 per "
                          "segment and the end point)"});
    // With both lists empty the sole complaint is the empty linePoints; the sample count is not
    // reported as well.
    EXPECT_EQ(CheckPath(json::parse(R"({"points": [], "linePoints": []})"), "Paths/none.json"),
              std::vector<std::string>{
                  "Paths/none.json: linePoints: is empty; a follower needs at least one point"});
    // These files have no points list, so the sample count is not checked and the position is what
    // gets reported. The index names the point that is out of place, here the second.
    EXPECT_EQ(
        CheckPath(json::parse(R"({"linePoints": [[0, 0], [24, 32]]})"), "Paths/pixels.json"),
        std::vector<std::string>{"Paths/pixels.json: linePoints[1]: lies far outside the play field (world "
                                 "units, about -3.6..3.6 by -6.4..6.4)"});
    // One point is the smallest path that is accepted.
    EXPECT_EQ(CheckPath(json::parse(R"({"linePoints": [[0, 0]]})"), "Paths/dot.json"),
              std::vector<std::string>{});
    // What the game refuses to read at all: a point no follower comes back from, a path of more than a
    // thousand segments.
    EXPECT_EQ(
        CheckPath(json::parse(R"({"linePoints": [[0, 0], [1e6, 2]]})"), "Paths/away.json"),
        std::vector<std::string>{"Paths/away.json: linePoints[1]: lies beyond 100 world units (the play "
                                 "field is about -3.6..3.6 by -6.4..6.4)"});
    json many = json::object();
    many["linePoints"] = json::array();
    // A thousand segments need 1000 * 20 + 1 = 20001 points, so 20002 is the first count over the
    // limit.
    for (int i = 0; i < 20002; ++i) many["linePoints"].push_back({0, 0});
    EXPECT_EQ(
        CheckPath(many, "Paths/many.json"),
        std::vector<std::string>{"Paths/many.json: linePoints: 20002 points; a path holds at most 20001"});
    // The level map climbs far above the play field, but pixels across are still a slip.
    const json tall = json::parse(R"({"linePoints": [[0, 0], [1.5, 48]]})");
    // The third argument relaxes the height for the level map: 48 units up is accepted. The next
    // check keeps the height and moves the point to x = 24, which is still refused.
    EXPECT_EQ(CheckPath(tall, "Paths/LevelMap.json", true), std::vector<std::string>{});
    EXPECT_EQ(CheckPath(json::parse(R"({"linePoints": [[0, 0], [24, 48]]})"), "Paths/LevelMap.json", true),
              std::vector<std::string>{"Paths/LevelMap.json: linePoints[1]: lies far outside the play field "
                                       "(world units, about -3.6..3.6 by -6.4..6.4)"});
}

class AssetTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a folder named after itself under the build directory, so tests of this
        // fixture that run at the same time do not touch each other's files.
        dir_ = fs::path(STARFLOCK_BINARY_DIR) / "levelcheck-tree" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An earlier run that was cut short may have left files behind, and these would change the
        // counts and failures reported.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Maps");
        fs::create_directories(dir_ / "Paths");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& relative, const std::string& text) {
        // Binary mode writes the text byte for byte, without newline translation.
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    fs::path dir_;
};

TEST_F(AssetTreeTest, GapsBrokenFilesAndBrokenPaths) {
    std::string arc = R"({"points": [[0, 0], [1, 0]], "linePoints": [)";
    // Writes 21 points from x = 0 to 1 in steps of 0.05, the number one segment requires, so
    // arc_left is a good path. The comma goes before each point but the first.
    for (int i = 0; i <= 20; ++i) arc += (i ? ", [" : "[") + std::to_string(i / 20.0) + ", 0]";
    arc += "]}";
    Write("Paths/arc_left.json", arc);
    // This path breaks twice: once as a file of its own, and once in wave 2 of Map1, which names
    // it.
    Write("Paths/arc_right.json", R"({"linePoints": "oops"})");
    Write("Maps/Map1.json", SoundLevel().dump());
    // A level that cannot be parsed still counts as present. That is why the run goes up to Map3
    // and Map2 is reported as a gap.
    Write("Maps/Map3.json", "{ \"lsInfo\": [ }");
    // There is no Map2.json, so this is reported as a wrong name. Map001 below has the number of
    // an existing Map1.json and is reported as its duplicate.
    Write("Maps/Map02.json", "{}");
    Write("Maps/Map001.json", "{}");

    const Report report = CheckAssets(dir_, FullGame());
    // Map1 and the broken Map3 are counted; the two badly named files are not. The path count
    // likewise includes the broken arc_right.
    EXPECT_EQ(report.levels, 2);
    EXPECT_EQ(report.paths, 2);
    const std::vector<std::string> want{
        "Paths/arc_right.json: linePoints: expected a list [...], got \"oops\"",
        "Maps/Map02.json: not a level file name (Map1.json, Map2.json, ...)",
        "Maps/Map001.json: duplicates level 1 (Maps/Map1.json); level files have no leading zeros",
        "Maps/Map1.json: wave 2: namePath[1]: path \"arc_right\": Paths/arc_right.json is broken",
        "Maps/Map2.json: missing; levels must run Map1 .. Map3 without gaps",
    };
    // Each text is searched for on its own, so the order in which the folder is read does not
    // matter.
    for (const std::string& w : want) {
        EXPECT_NE(std::find(report.failures.begin(), report.failures.end(), w), report.failures.end()) << w;
    }
    // The syntax error names its line and column.
    EXPECT_NE(
        std::find_if(report.failures.begin(), report.failures.end(),
                     [](const std::string& f) { return f.starts_with("Maps/Map3.json: line 1, column "); }),
        report.failures.end());
    // The extra one is the syntax error of Map3. An exact total makes sure that nothing else was
    // reported, such as a complaint about the good arc_left.
    EXPECT_EQ(report.failures.size(), want.size() + 1);
}

TEST_F(AssetTreeTest, NoLevelsIsAFailure) {
    // SetUp created Maps and Paths but left them empty. One failure is expected, with no message
    // about gaps or a missing Map1.
    const Report report = CheckAssets(dir_, FullGame());
    EXPECT_EQ(report.failures, std::vector<std::string>{"Maps: no level files (Map1.json, Map2.json, ...)"});
}

}  // namespace
}  // namespace game::levelcheck
