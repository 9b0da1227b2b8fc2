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

constexpr std::array kLevelKeys{"lsInfo", "haveBoss", "typeBoss"};
constexpr std::array kWaveKeys{"TextWave", "Width",     "row",         "column",   "idThienThach",
                               "posSafe",  "posUnSafe", "TypeSort",    "Distance", "Bonus",
                               "Time",     "Speed",     "namePath",    "posStart", "rotation",
                               "Count",    "Loop",      "isFreeStyle", "Grid"};
constexpr std::array kGroupKeys{"listEnemy"};
constexpr std::array kEnemyKeys{"Type", "Health", "dx", "dy", "Delay", "Speed", "Arrow"};
constexpr std::array kPathKeys{"bShowPath", "linePoints", "points", "lineType"};

constexpr int kTypeBulletLast = 8;  // TypeBullet.None
constexpr int kBossLast = static_cast<int>(TypeBoss::Boss7);

// World units: the play field is about -3.6..3.6 by -6.4..6.4; paths start and end off screen, but a point
// far beyond that was almost surely drawn in the wrong units.
constexpr float kFarX = 10.0f;
constexpr float kFarY = 12.0f;

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool IsEnemyKind(int t) {
    return (t >= 0 && t <= 10) || (t >= 14 && t <= 20);
}
bool IsMeteorKind(int t) {
    return t >= 11 && t <= 13;
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Collects the failures of one file, each prefixed with the file and, where there is one, the wave.
class Sink {
  public:
    Sink(std::string_view file, std::vector<std::string>& out) : file_(file), out_(out) {}
    void Level(std::string_view field, std::string_view what) {
        out_.push_back(file_ + ": " + std::string(field) + ": " + std::string(what));
    }
    void Wave(std::size_t index, std::string_view field, std::string_view what) {
        out_.push_back(file_ + ": wave " + std::to_string(index + 1) + ": " + std::string(field) + ": " +
                       std::string(what));
    }
    // A reader error "lsInfo[2].Grid[0]...: what" reads better as "wave 3: Grid[0]...: what".
    void ReaderError(const std::string& error) {
        const std::string prefix = "lsInfo[";
        if (error.starts_with(prefix)) {
            const auto close = error.find(']');
            if (close != std::string::npos) {
                const std::string digits = error.substr(prefix.size(), close - prefix.size());
                if (AllDigits(digits) && digits.size() < 6) {
                    std::string rest = error.substr(close + 1);
                    if (rest.starts_with(".")) rest = rest.substr(1);
                    if (rest.starts_with(":")) rest = "(the wave)" + rest;
                    out_.push_back(file_ + ": wave " + std::to_string(std::stoul(digits) + 1) + ": " + rest);
                    return;
                }
            }
        }
        out_.push_back(file_ + ": " + error);
    }

  private:
    std::string file_;
    std::vector<std::string>& out_;
};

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

void CheckUnknownFields(const json& level, Sink& sink) {
    CheckKeys(level, kLevelKeys, [&](const std::string& key) { sink.Level(key, "unknown field"); });
    const json* waves = leveljson::Find(level, "lsInfo");
    if (waves == nullptr || !waves->is_array()) return;
    for (std::size_t w = 0; w < waves->size(); ++w) {
        const json& wave = (*waves)[w];
        CheckKeys(wave, kWaveKeys, [&](const std::string& key) { sink.Wave(w, key, "unknown field"); });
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

std::string Num(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

void CheckBonus(const InfoMap& wave, std::size_t w, Sink& sink) {
    const std::vector<int32_t>& b = wave.Bonus;
    if (b.size() < 2) {
        sink.Wave(w, "Bonus",
                  "needs at least 2 entries (least and most bonus draws), has " + std::to_string(b.size()));
        return;
    }
    if (b[0] < 0) sink.Wave(w, "Bonus[0]", "the least number of draws is below 0");
    if (b[0] > b[1]) sink.Wave(w, "Bonus", "Bonus[0] is above Bonus[1]");
    if (b[1] > 0 && b.size() < 3) sink.Wave(w, "Bonus", "needs at least 3 entries when Bonus[1] > 0");
    for (std::size_t i = 2; i < b.size(); ++i) {
        if (b[i] < 0 || b[i] > kTypeBulletLast) {
            sink.Wave(w, leveljson::ItemPath("Bonus", i),
                      std::to_string(b[i]) + " is not a weapon kind (TypeBullet 0.." +
                          std::to_string(kTypeBulletLast) + ")");
        }
    }
}

void CheckEnemies(const InfoMap& wave, std::size_t w, bool meteor, bool looping, Sink& sink) {
    // Two enemies in one cell sit on top of each other; looping path enemies never take their cell.
    const bool slotsMatter = !meteor && !looping;
    std::map<std::pair<int, int>, std::string> taken;
    for (std::size_t g = 0; g < wave.Grid->size(); ++g) {
        const auto& list = (*wave.Grid)[g].listEnemy;
        for (std::size_t e = 0; e < list.size(); ++e) {
            const InfoEnemy& en = list[e];
            const std::string path = leveljson::ItemPath(leveljson::ItemPath("Grid", g) + ".listEnemy", e);
            const int type = static_cast<int>(en.Type);
            if (meteor && !IsMeteorKind(type)) {
                sink.Wave(w, path + ".Type",
                          std::to_string(type) + " is not a meteor kind; a meteor wave (idThienThach " +
                              std::to_string(wave.idThienThach) + ", -1 marks other waves) takes 11-13");
            } else if (!meteor && !IsEnemyKind(type)) {
                sink.Wave(w, path + ".Type",
                          std::to_string(type) +
                              " is a meteor kind; grid and path waves take enemy kinds 0-10 and 14-20");
            }
            if (en.Health < 1)
                sink.Wave(w, path + ".Health", "must be at least 1, is " + std::to_string(en.Health));
            if (en.dx < 0 || (wave.Width >= 1 && en.dx >= wave.Width)) {
                sink.Wave(w, path + ".dx",
                          "column " + std::to_string(en.dx) + " is outside the grid (0.." +
                              std::to_string(wave.Width - 1) + " for Width " + std::to_string(wave.Width) +
                              ")");
            }
            if (en.dy < 0)
                sink.Wave(w, path + ".dy", "row " + std::to_string(en.dy) + " is above the top row 0");
            if (en.Delay < 0) sink.Wave(w, path + ".Delay", "is below 0");
            if (slotsMatter) {
                auto [it, fresh] = taken.emplace(std::pair{en.dx, en.dy}, path);
                if (!fresh) {
                    sink.Wave(w, path,
                              "cell (" + std::to_string(en.dx) + ", " + std::to_string(en.dy) +
                                  ") is already taken by " + it->second);
                }
            }
        }
    }
}

}  // namespace

std::vector<std::string> CheckLevel(const json& level, std::string_view file, const PathProbe& paths) {
    std::vector<std::string> out;
    Sink sink(file, out);
    MapData map;
    std::string error;
    if (!ReadMapData(level, map, error)) {
        sink.ReaderError(error);
        return out;
    }
    CheckUnknownFields(level, sink);
    if (map.haveBoss) {
        const int boss = static_cast<int>(map.typeBoss);
        if (boss < 0 || boss > kBossLast) {
            sink.Level("typeBoss",
                       std::to_string(boss) + " is not a boss kind (0.." + std::to_string(kBossLast) + ")");
        }
    }
    for (std::size_t w = 0; w < map.lsInfo.size(); ++w) {
        const InfoMap& wave = map.lsInfo[w];
        const bool boss = map.haveBoss && w + 1 == map.lsInfo.size();
        const bool meteor = wave.idThienThach != -1;
        const bool pathWave = !meteor && !wave.namePath.empty() && !wave.namePath[0].empty();
        const bool gridWave = !meteor && !pathWave;

        CheckBonus(wave, w, sink);
        if (wave.Width < 1) sink.Wave(w, "Width", "must be at least 1, is " + std::to_string(wave.Width));
        if (!(wave.Distance > 0)) sink.Wave(w, "Distance", "must be above 0, is " + Num(wave.Distance));
        if (wave.Count < 0) sink.Wave(w, "Count", "is below 0");
        if (boss) continue;  // the boss wave spawns its boss, not its grid

        if (!meteor) {
            if (wave.namePath.empty()) {
                sink.Wave(w, "namePath", "needs at least 1 entry (\"\" for a grid wave)");
            } else if (pathWave && wave.namePath.size() < 2) {
                sink.Wave(w, "namePath",
                          "a path wave needs 2 entries (\"\" as the second sends everyone along the first)");
            }
        }
        if (gridWave && !(wave.Time > 0))
            sink.Wave(w, "Time", "a grid wave needs a Time above 0, is " + Num(wave.Time));
        if ((pathWave || meteor) && !(wave.Speed > 0)) {
            sink.Wave(w, "Speed",
                      std::string(meteor ? "a meteor" : "a path") + " wave needs a Speed above 0, is " +
                          Num(wave.Speed));
        }
        if (pathWave) {
            for (std::size_t i = 0; i < std::min<std::size_t>(wave.namePath.size(), 2); ++i) {
                const std::string name = Trim(wave.namePath[i]);
                if (i == 1 && name.empty()) continue;
                if (std::string why = paths(name); !why.empty()) {
                    sink.Wave(w, leveljson::ItemPath("namePath", i), "path \"" + name + "\": " + why);
                }
            }
        }
        if (!wave.Grid) {
            sink.Wave(w, "Grid", "missing; every wave but the boss wave needs its enemies");
            continue;
        }
        if (EnemyCount(wave) == 0) {
            sink.Wave(w, "Grid", "has no enemies; the wave would never start, so the level would never end");
        }
        CheckEnemies(wave, w, meteor, pathWave && wave.Loop, sink);
    }
    return out;
}

std::vector<std::string> CheckPath(const json& asset, std::string_view file) {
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
    if (path.linePoints.empty()) {
        fail("linePoints", "is empty; a follower needs at least one point");
        return out;
    }
    if (path.points.size() >= 2) {
        const std::size_t want = kLinePointsPerSegment * (path.points.size() - 1) + 1;
        if (path.linePoints.size() != want) {
            fail("linePoints", "holds " + std::to_string(path.linePoints.size()) + " points; " +
                                   std::to_string(path.points.size()) + " control points need " +
                                   std::to_string(want) + " (20 per segment and the end point)");
        } else {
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
        if (std::fabs(p.x) > kFarX || std::fabs(p.y) > kFarY) {
            fail(leveljson::ItemPath("linePoints", i),
                 "lies far outside the play field (world units, about -3.6..3.6 by -6.4..6.4)");
            break;
        }
    }
    return out;
}

Report CheckAssets(const fs::path& assetsDir) {
    Report report;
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
            failures = CheckPath(j, label);
        }
        if (Trim(name) != name) failures.push_back(label + ": the name starts or ends with a space");
        pathState[name] = failures.empty() ? "" : label + " is broken";
        report.failures.insert(report.failures.end(), failures.begin(), failures.end());
        ++report.paths;
    }
    const PathProbe probe = [&](std::string_view name) -> std::string {
        if (name.empty()) return "empty name";
        auto it = pathState.find(name);
        if (it == pathState.end()) return "no such path (Paths/" + std::string(name) + ".json)";
        return it->second;
    };

    const fs::path mapsDir = assetsDir / "Maps";
    std::map<int, fs::path> levels;
    for (const auto& entry : fs::directory_iterator(mapsDir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        const std::string digits = stem.starts_with("Map") ? stem.substr(3) : "";
        const bool numbered = AllDigits(digits) && digits.size() < 6 && digits[0] != '0';
        if (!numbered) {
            report.failures.push_back("Maps/" + entry.path().filename().string() +
                                      ": not a level file name (Map1.json, Map2.json, ...)");
            continue;
        }
        levels.emplace(std::stoi(digits), entry.path());
    }
    if (levels.empty()) {
        report.failures.push_back("Maps: no level files (Map1.json, Map2.json, ...)");
        return report;
    }
    const int last = levels.rbegin()->first;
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
            auto failures = CheckLevel(j, label, probe);
            report.failures.insert(report.failures.end(), failures.begin(), failures.end());
        }
        ++report.levels;
    }
    return report;
}

}  // namespace game::levelcheck
