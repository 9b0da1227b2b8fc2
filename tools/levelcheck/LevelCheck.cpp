/*
 * Checks level and path files and gathers readable failure lines instead of stopping at the first
 * bad file. CheckAssets goes through the paths first and remembers which can be used, then hands
 * that knowledge to CheckLevel as a probe, so a level naming a broken path is reported as well.
 * CheckLevel and CheckPath each parse the JSON into game data, give up on that file if this fails,
 * and otherwise add stricter checks for slips such as unknown fields, shared cells or points far
 * off screen.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "game/levels/LevelJson.h"
#include "game/levels/MapData.h"
#include "game/levels/PathData.h"

namespace game::levelcheck {

namespace fs = std::filesystem;
using engine::Vec3;
using nlohmann::json;

namespace {

// These lists are compared exactly, capitals included. A field added to the format must be added
// here too, or files using it are reported.
constexpr std::array kLevelKeys{"lsInfo", "haveBoss", "typeBoss", "pet"};
constexpr std::array kWaveKeys{"TextWave", "Width",     "row",         "column",   "idThienThach",
                               "posSafe",  "posUnSafe", "TypeSort",    "Distance", "Bonus",
                               "Time",     "Speed",     "namePath",    "posStart", "rotation",
                               "Count",    "Loop",      "isFreeStyle", "Grid",     "SpaceShips"};
constexpr std::array kGroupKeys{"listEnemy"};
constexpr std::array kEnemyKeys{"Type", "Health", "dx", "dy", "Delay", "Speed", "Arrow"};
constexpr std::array kPathKeys{"bShowPath", "linePoints", "points", "lineType"};

// World units: the play field is about -3.6..3.6 by -6.4..6.4; paths start and end off screen, but a point
// far beyond that was almost surely drawn in the wrong units.
constexpr float kFarX = 10.0f;
constexpr float kFarY = 12.0f;

// An empty string is not a number. CheckAssets relies on this: a file name without the "Map"
// prefix leaves empty digits and is turned away.
bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Text made of blanks alone gives an empty string.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Collects the failures of one file, each prefixed with the file and, where there is one, the wave.
class Sink {
  public:
    // Copies the file name but keeps a reference to the list, which must outlive the sink.
    // CheckLevel also appends to that list directly, so messages stay in the order of the checks.
    Sink(std::string_view file, std::vector<std::string>& out) : file_(file), out_(out) {}
    void Level(std::string_view field, std::string_view what) {
        out_.push_back(file_ + ": " + std::string(field) + ": " + std::string(what));
    }
    // Takes the index from zero and prints it from one: index 0 reads "wave 1".
    void Wave(std::size_t index, std::string_view field, std::string_view what) {
        out_.push_back(file_ + ": wave " + std::to_string(index + 1) + ": " + std::string(field) + ": " +
                       std::string(what));
    }
    void ReaderError(const std::string& error) { out_.push_back(file_ + ": " + LevelReaderMessage(error)); }

  private:
    std::string file_;
    std::vector<std::string>& out_;
};

// Anything but an object is passed over in silence, so callers can hand in array items without
// testing their type.
template <std::size_t N>
void CheckKeys(const json& object, const std::array<const char*, N>& known,
               const std::function<void(const std::string&)>& report) {
    if (!object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
        // Keys starting with "_" are designer notes; the game ignores them.
        if (key.starts_with("_")) continue;
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) report(key);
    }
}

// Walks the raw JSON, where a misspelt key can still be seen. A part of the wrong shape is skipped
// here, not reported.
void CheckUnknownFields(const json& level, Sink& sink) {
    CheckKeys(level, kLevelKeys, [&](const std::string& key) { sink.Level(key, "unknown field"); });
    const json* waves = leveljson::Find(level, "lsInfo");
    if (waves == nullptr || !waves->is_array()) return;
    for (std::size_t w = 0; w < waves->size(); ++w) {
        const json& wave = (*waves)[w];
        CheckKeys(wave, kWaveKeys, [&](const std::string& key) { sink.Wave(w, key, "unknown field"); });
        // The object test has to come before the lookup, because an item of "lsInfo" may be any
        // JSON value here.
        const json* grid = wave.is_object() ? leveljson::Find(wave, "Grid") : nullptr;
        if (grid == nullptr || !grid->is_array()) continue;
        for (std::size_t g = 0; g < grid->size(); ++g) {
            const std::string groupPath = leveljson::ItemPath("Grid", g);
            CheckKeys((*grid)[g], kGroupKeys, [&](const std::string& key) {
                sink.Wave(w, leveljson::FieldPath(groupPath, key), "unknown field");
            });
            const json* list = (*grid)[g].is_object() ? leveljson::Find((*grid)[g], "listEnemy") : nullptr;
            if (list == nullptr || !list->is_array()) continue;
            for (std::size_t e = 0; e < list->size(); ++e) {
                const std::string enemyPath = leveljson::ItemPath(groupPath + ".listEnemy", e);
                CheckKeys((*list)[e], kEnemyKeys, [&](const std::string& key) {
                    sink.Wave(w, leveljson::FieldPath(enemyPath, key), "unknown field");
                });
            }
        }
    }
}

// Two enemies in one cell sit on top of each other: the game plays that, but it is almost always a slip.
// Looping path enemies never take their cell, and meteors only start from theirs.
void CheckCells(const InfoMap& wave, std::size_t w, Sink& sink) {
    // Maps each cell to the place in the file of the first enemy that claimed it.
    std::map<std::pair<int, int>, std::string> taken;
    // Needs a wave that has a Grid; CheckLevel skips those without one.
    for (std::size_t g = 0; g < wave.Grid->size(); ++g) {
        const auto& list = (*wave.Grid)[g].listEnemy;
        for (std::size_t e = 0; e < list.size(); ++e) {
            const InfoEnemy& en = list[e];
            const std::string path = leveljson::ItemPath(leveljson::ItemPath("Grid", g) + ".listEnemy", e);
            // emplace leaves an existing entry alone, so `it` then points at the first owner.
            // Three enemies in cell (2, 3) give two failures, both naming the first enemy.
            auto [it, fresh] = taken.emplace(std::pair{en.dx, en.dy}, path);
            if (!fresh) {
                sink.Wave(w, path,
                          "cell (" + std::to_string(en.dx) + ", " + std::to_string(en.dy) +
                              ") is already taken by " + it->second);
            }
        }
    }
    // A space ship glides into its cell like a grid enemy.
    for (std::size_t i = 0; i < wave.SpaceShips.size(); ++i) {
        const InfoEnemy& en = wave.SpaceShips[i];
        const std::string path = leveljson::ItemPath("SpaceShips", i);
        // Uses the same map as the grid, so a ship clashes with grid enemies as well as with other
        // ships, and the failure is put on the ship.
        auto [it, fresh] = taken.emplace(std::pair{en.dx, en.dy}, path);
        if (!fresh) {
            sink.Wave(w, path,
                      "cell (" + std::to_string(en.dx) + ", " + std::to_string(en.dy) +
                          ") is already taken by " + it->second);
        }
    }
}

}  // namespace

// Returns an empty list for a level with nothing to report. `paths` answers for the path names and
// is passed on to the rule check.
std::vector<std::string> CheckLevel(const json& level, std::string_view file, const LevelTemplates& templates,
                                    const PathProbe& paths) {
    std::vector<std::string> out;
    Sink sink(file, out);
    MapData map;
    std::string error;
    // Without a complete map the later checks would judge half-read data, so a level that cannot
    // be read gives this one failure.
    if (!ReadMapData(level, map, error)) {
        sink.ReaderError(error);
        return out;
    }
    CheckUnknownFields(level, sink);
    // What the game itself refuses, then what is almost surely a slip although the game plays it.
    for (const LevelProblem& p : CheckLevelRules(map, templates, paths)) out.push_back(p.Text(file));
    // A level with too many waves gets no cell check, which keeps the work and the number of
    // messages bounded. The rule check has already run by this point.
    if (map.lsInfo.size() > static_cast<std::size_t>(levellimits::kMaxWaves)) return out;
    for (std::size_t w = 0; w < map.lsInfo.size(); ++w) {
        const InfoMap& wave = map.lsInfo[w];
        // Just the last wave can be the boss wave: with five waves, that is w == 4.
        const bool boss = map.haveBoss && w + 1 == map.lsInfo.size();
        // -1 stands for a wave without meteors.
        const bool meteor = wave.idThienThach != -1;
        // The emptiness test must stay ahead of the [0]. The first name alone decides, and a
        // meteor wave does not count as a path wave even if it names a path.
        const bool pathWave = !meteor && !wave.namePath.empty() && !wave.namePath[0].empty();
        // Leaves out waves whose enemies do not settle in cells, and oversized ones. A path wave
        // that does not loop is still checked, since its enemies end up in their cells. The Grid
        // test also protects the dereference in CheckCells.
        if (boss || meteor || (pathWave && wave.Loop) || !wave.Grid ||
            EnemyCount(wave) > static_cast<std::size_t>(levellimits::kMaxEnemiesPerWave)) {
            continue;
        }
        CheckCells(wave, w, sink);
    }
    return out;
}

// `onMap` lifts the vertical limit on points; CheckAssets sets it for the path named
// kLevelMapPath.
std::vector<std::string> CheckPath(const json& asset, std::string_view file, bool onMap) {
    std::vector<std::string> out;
    auto fail = [&](std::string_view field, std::string_view what) {
        out.push_back(std::string(file) + ": " + std::string(field) + ": " + std::string(what));
    };
    PathData path;
    std::string error;
    if (!ReadPathData(asset, path, error)) {
        out.push_back(std::string(file) + ": " + error);
        return out;
    }
    CheckKeys(asset, kPathKeys, [&](const std::string& key) { fail(key, "unknown field"); });
    // Stops here because the checks below compare the first and last points, which an empty path
    // does not have.
    if (path.linePoints.empty()) {
        fail("linePoints", "is empty; a follower needs at least one point");
        return out;
    }
    // With fewer than two control points there is no segment, so no count can be demanded.
    if (path.points.size() >= 2) {
        // Four control points make three segments, so 3 * 20 + 1 = 61 points.
        const std::size_t want = kLinePointsPerSegment * (path.points.size() - 1) + 1;
        if (path.linePoints.size() != want) {
            fail("linePoints", "holds " + std::to_string(path.linePoints.size()) + " points; " +
                                   std::to_string(path.points.size()) + " control points need " +
                                   std::to_string(want) + " (20 per segment and the end point)");
        } else {
            // The ends are compared once the count is right; with a wrong count, that failure
            // stands alone. The tolerance of 0.001 world units forgives rounding in the stored
            // numbers.
            if (Vec3::Distance(path.startPoint(), path.points.front()) > 1e-3f) {
                fail("linePoints[0]", "does not start on the first control point");
            }
            if (Vec3::Distance(path.endPoint(), path.points.back()) > 1e-3f) {
                fail(leveljson::ItemPath("linePoints", path.linePoints.size() - 1),
                     "does not end on the last control point");
            }
        }
    }
    for (std::size_t i = 0; i < path.linePoints.size(); ++i) {
        const Vec3 p = path.linePoints[i];
        // Both signs count as far, and a point exactly on the limit still passes.
        if (std::fabs(p.x) > kFarX || (!onMap && std::fabs(p.y) > kFarY)) {
            fail(leveljson::ItemPath("linePoints", i),
                 "lies far outside the play field (world units, about -3.6..3.6 by -6.4..6.4)");
            // One message per path is enough: a path drawn in the wrong units would otherwise
            // report nearly every point.
            break;
        }
    }
    return out;
}

Report CheckAssets(const fs::path& assetsDir, const LevelTemplates& templates) {
    Report report;
    // With an error code the folder calls report trouble through it instead of throwing. A missing
    // Paths or Maps folder then acts like an empty one in the loops below.
    std::error_code ec;
    if (!fs::is_directory(assetsDir, ec)) {
        report.failures.push_back(assetsDir.string() + ": not a folder");
        return report;
    }

    // Paths first: the levels ask about them by name.
    std::map<std::string, std::string, std::less<>> pathState;  // name -> "" or why it cannot be used
    const fs::path pathsDir = assetsDir / "Paths";
    std::vector<fs::path> pathFiles;
    for (const auto& entry : fs::directory_iterator(pathsDir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") pathFiles.push_back(entry.path());
    }
    // A folder is listed in no particular order; sorting keeps the report the same from run to
    // run.
    std::sort(pathFiles.begin(), pathFiles.end());
    for (const fs::path& file : pathFiles) {
        const std::string label = "Paths/" + file.filename().string();
        const std::string name = file.stem().string();
        std::vector<std::string> failures;
        json j;
        std::string error;
        if (!leveljson::ParseFile(file, j, error)) {
            failures.push_back(label + ": " + error);
        } else {
            failures = CheckPath(j, label, name == kLevelMapPath);
        }
        // The stem keeps its spaces: "Wave .json" has the name "Wave ", which looks right in a
        // listing but does not match "Wave" in a level.
        if (Trim(name) != name) failures.push_back(label + ": the name starts or ends with a space");
        // Set after the name check, so a bad name also marks the path as broken. The key is the
        // untrimmed name, and levels must spell it the same way.
        pathState[name] = failures.empty() ? "" : label + " is broken";
        report.failures.insert(report.failures.end(), failures.begin(), failures.end());
        // Counts files looked at, broken ones included.
        ++report.paths;
    }
    // An empty answer means the path can be used; other text is the reason why not. The lambda
    // refers to pathState, so it must not be kept beyond this function.
    const PathProbe probe = [&](std::string_view name) -> std::string {
        if (name.empty()) return "empty name";
        auto it = pathState.find(name);
        if (it == pathState.end()) return "no such path (Paths/" + std::string(name) + ".json)";
        return it->second;
    };

    const fs::path mapsDir = assetsDir / "Maps";
    // Sorted by number, so the last entry gives the highest level.
    std::map<int, fs::path> levels;
    std::vector<std::pair<std::string, int>> padded;  // Map012.json: a second name for level 12
    for (const auto& entry : fs::directory_iterator(mapsDir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        const std::string digits = stem.starts_with("Map") ? stem.substr(3) : "";
        // At most five digits, so std::stoi below stays within 99999 and cannot overflow. A
        // leading zero is refused: Map012 must not pass as level 12.
        const bool numbered = AllDigits(digits) && digits.size() < 6 && digits[0] != '0';
        if (!numbered) {
            const std::string file = entry.path().filename().string();
            // Map012 is set aside as 12, while Map000 has no level it could stand for and is
            // reported at once.
            if (AllDigits(digits) && digits.size() < 6 && std::stoi(digits) > 0) {
                padded.emplace_back(file, std::stoi(digits));
            } else {
                report.failures.push_back("Maps/" + file +
                                          ": not a level file name (Map1.json, Map2.json, ...)");
            }
            continue;
        }
        levels.emplace(std::stoi(digits), entry.path());
    }
    // Waits until the whole folder is read, because Map12.json may be listed after Map012.json.
    // The message depends on whether the real level exists.
    for (const auto& [file, n] : padded) {
        const std::string level = "Map" + std::to_string(n) + ".json";
        report.failures.push_back(
            levels.contains(n) ? "Maps/" + file + ": duplicates level " + std::to_string(n) + " (Maps/" +
                                     level + "); level files have no leading zeros"
                               : "Maps/" + file + ": not a level file name (Map1.json, Map2.json, ...)");
    }
    // Must come before rbegin(), which has nothing to point at in an empty map.
    if (levels.empty()) {
        report.failures.push_back("Maps: no level files (Map1.json, Map2.json, ...)");
        return report;
    }
    const int last = levels.rbegin()->first;
    // Walks the numbers, not the files, to find gaps: with levels 1, 2 and 4, `last` is 4 and
    // Map3.json is reported as missing.
    for (int n = 1; n <= last; ++n) {
        const std::string label = "Maps/Map" + std::to_string(n) + ".json";
        auto it = levels.find(n);
        if (it == levels.end()) {
            report.failures.push_back(label + ": missing; levels must run Map1 .. Map" +
                                      std::to_string(last) + " without gaps");
            continue;
        }
        json j;
        std::string error;
        if (!leveljson::ParseFile(it->second, j, error)) {
            report.failures.push_back(label + ": " + error);
        } else {
            auto failures = CheckLevel(j, label, templates, probe);
            report.failures.insert(report.failures.end(), failures.begin(), failures.end());
        }
        // Counts levels that failed to parse too, but not missing ones, which left the loop body
        // above.
        ++report.levels;
    }
    return report;
}

}  // namespace game::levelcheck
