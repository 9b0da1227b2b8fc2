/*
 * Checks a parsed level against the limits and templates of the game and collects the problems as
 * a list instead of stopping at the first. CheckLevelRules sorts each wave into boss, meteor, path
 * or grid and runs the helpers that apply to that kind; they all append to one list through
 * Problems. LevelTemplates tells which kinds can be spawned, with the kind number as index. Where
 * one mistake would cause a flood of messages or make later reads invalid, a check ends early.
 * LevelReaderMessage gives the JSON reader's errors the same wave numbering.
 */
#include "game/levels/LevelRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "game/levels/Formation.h"
#include "game/levels/LevelJson.h"

namespace game {

using namespace levellimits;

namespace {

// None is itself an accepted entry, as the upper end of the range.
constexpr int kTypeBulletLast = static_cast<int>(TypeBullet::None);

std::string Num(float v) {
    // std::to_string writes six decimals, so 0.8 comes as 0.800000 and is cut to 0.8. The decimal
    // point stops the loop, which is why 100.000000 becomes 100 and not 1.
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Trim(std::string_view s) {
    // std::isspace is undefined for negative values, so the bytes have to go in as unsigned char.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Inside [lo, hi] (with `lo` itself excluded when `open`), and finite.
bool Within(float v, float lo, float hi, bool open = false) {
    // The finite test turns down NaN and infinity. With open set, a Distance of 0 fails, while a
    // Delay of 0 passes the closed form.
    return std::isfinite(v) && (open ? v > lo : v >= lo) && v <= hi;
}

class Problems {
  public:
    // Keeps a reference to the caller's list, which must outlive this object.
    explicit Problems(std::vector<LevelProblem>& out) : out_(out) {}
    void Add(int wave, std::string field, std::string what) {
        out_.push_back({wave, std::move(field), std::move(what)});
    }

  private:
    std::vector<LevelProblem>& out_;
};

void CheckBonus(const InfoMap& wave, int w, Problems& p) {
    const std::vector<int32_t>& b = wave.Bonus;
    // The first two entries are read below without another size test, so a shorter list has to
    // stop here.
    if (b.size() < 2) {
        p.Add(w, "Bonus",
              "needs at least 2 entries (least and most bonus draws), has " + std::to_string(b.size()));
        return;
    }
    if (b[0] < 0) p.Add(w, "Bonus[0]", "the least number of draws is below 0");
    if (b[0] > b[1]) p.Add(w, "Bonus", "Bonus[0] is above Bonus[1]");
    if (b[1] > kMaxBonusDraws) {
        p.Add(w, "Bonus[1]",
              std::to_string(b[1]) + " bonus draws; a wave draws at most " + std::to_string(kMaxBonusDraws));
    }
    if (b[1] > 0 && b.size() < 3) p.Add(w, "Bonus", "needs at least 3 entries when Bonus[1] > 0");
    // The size is at least 2 by now, so the unsigned subtraction cannot wrap. An overlong list
    // ends the check, which keeps the loop below from adding a message for each of its entries.
    if (b.size() - 2 > static_cast<std::size_t>(kMaxBonusKinds)) {
        p.Add(w, "Bonus",
              "lists " + std::to_string(b.size() - 2) + " weapon kinds; at most " +
                  std::to_string(kMaxBonusKinds));
        return;
    }
    // Weapon kinds start at index 2: [1, 3, 0] means 1 to 3 draws with kind 0 as the single
    // choice.
    for (std::size_t i = 2; i < b.size(); ++i) {
        if (b[i] < 0 || b[i] > kTypeBulletLast) {
            p.Add(w, leveljson::ItemPath("Bonus", i),
                  std::to_string(b[i]) + " is not a weapon kind (TypeBullet 0.." +
                      std::to_string(kTypeBulletLast) + ")");
        }
    }
}

void CheckGeometry(const InfoMap& wave, int w, Problems& p) {
    // The tests here do not depend on each other, so a wave with a bad Width and a bad Distance
    // gets both messages at once.
    if (wave.Width < 1 || wave.Width > kMaxWidth) {
        p.Add(w, "Width",
              "must be 1.." + std::to_string(kMaxWidth) + " columns, is " + std::to_string(wave.Width));
    }
    if (!Within(wave.Distance, 0, kMaxDistance, true)) {
        p.Add(w, "Distance",
              "must be above 0 and at most " + Num(kMaxDistance) + ", is " + Num(wave.Distance));
    }
    if (wave.Count < 0 || wave.Count > kMaxEnemiesPerWave) {
        p.Add(w, "Count",
              "must be 0.." + std::to_string(kMaxEnemiesPerWave) + ", is " + std::to_string(wave.Count));
    }
    if (wave.posSafe.size() > static_cast<std::size_t>(kMaxMarkers)) {
        p.Add(w, "posSafe",
              std::to_string(wave.posSafe.size()) + " markers; at most " + std::to_string(kMaxMarkers));
    }
    if (wave.posUnSafe.size() > static_cast<std::size_t>(kMaxMarkers)) {
        p.Add(w, "posUnSafe",
              std::to_string(wave.posUnSafe.size()) + " markers; at most " + std::to_string(kMaxMarkers));
    }
}

// Shots hurt an enemy only inside the play field. An enemy that comes to rest in a cell outside it (with the
// formation centred; the sway only takes it there for a moment) could never be shot down, and its wave would
// never end.
void CheckCellInField(const InfoMap& wave, const InfoEnemy& en, int w, const std::string& path, Problems& p) {
    // Adds the resting place of the formation root to the cell. With Width 7 and Distance 1.2,
    // column 0 lies at x -4.2 and fails, while column 6 lies at x 3.0 and passes.
    const engine::Vec3 cell =
        GridToVector(FormationGrid{wave.Width, wave.Distance}, static_cast<float>(en.dx),
                     static_cast<float>(en.dy), kGridSpacing) +
        engine::Vec3{0, kFormationY, 0};
    // No upper limit is needed: rows go down from y 4, which is already below the top edge at 6.4.
    // Callers pass only rows from 0 up and a positive Distance.
    if (std::fabs(cell.x) < kFieldHalfWidth && cell.y > -kFieldHalfHeight) return;
    p.Add(w, path,
          "cell (" + std::to_string(en.dx) + ", " + std::to_string(en.dy) + ") lies at x " + Num(cell.x) +
              ", y " + Num(cell.y) + " for Width " + std::to_string(wave.Width) + " and Distance " +
              Num(wave.Distance) + ", outside the field where shots hurt (-" + Num(kFieldHalfWidth) +
              " < x < " + Num(kFieldHalfWidth) + ", y above -" + Num(kFieldHalfHeight) +
              "): nothing could shoot it down there and the wave would never end");
}

// Health, cell and delay of one grid entry or space ship; `holdsCell` when it comes to rest in its cell (not
// a meteor, nor a bird that loops its path for good).
void CheckSlot(const InfoMap& wave, const InfoEnemy& en, int w, const std::string& path, Problems& p,
               bool holdsCell) {
    if (en.Health < 1 || en.Health > kMaxHealth) {
        p.Add(w, path + ".Health",
              "must be 1.." + std::to_string(kMaxHealth) + ", is " + std::to_string(en.Health));
    }
    // With a Width below 1 no column could be right; CheckGeometry has reported that already, so
    // only a negative column is named here.
    if (en.dx < 0 || (wave.Width >= 1 && en.dx >= wave.Width)) {
        p.Add(w, path + ".dx",
              "column " + std::to_string(en.dx) + " is outside the grid (0.." +
                  std::to_string(wave.Width - 1) + " for Width " + std::to_string(wave.Width) + ")");
    }
    // Not the opposite of the test above: for Width 0 this is false even when no column message
    // was added, and the position check is skipped.
    const bool inGrid = en.dx >= 0 && en.dx < wave.Width;
    if (en.dy < 0 || en.dy > kMaxRow) {
        p.Add(w, path + ".dy",
              "row " + std::to_string(en.dy) + " is outside the rows 0.." + std::to_string(kMaxRow));
    } else if (holdsCell && inGrid && Within(wave.Distance, 0, kMaxDistance, true)) {
        // Reached only when column, row and Distance are usable, so a single bad value does not
        // bring a second message about the position it leads to.
        CheckCellInField(wave, en, w, path, p);
    }
    if (!Within(en.Delay, 0, kMaxDelay)) {
        p.Add(w, path + ".Delay", "must be 0.." + Num(kMaxDelay) + " seconds, is " + Num(en.Delay));
    }
}

void CheckEnemies(const InfoMap& wave, int w, bool meteor, const LevelTemplates& t, Problems& p) {
    const std::vector<bool>& table = meteor ? t.meteor : t.enemy;
    // Only a path wave can loop. Its enemies keep flying and do not settle in a cell, so the
    // position check is dropped for them.
    const bool loops = !meteor && !wave.namePath.empty() && !wave.namePath[0].empty() && wave.Loop;
    // One set for the whole wave: thirty enemies of the same unknown kind give one message, placed
    // at the first of them.
    std::set<int> reportedKinds;
    for (std::size_t g = 0; g < wave.Grid->size(); ++g) {
        const auto& list = (*wave.Grid)[g].listEnemy;
        for (std::size_t e = 0; e < list.size(); ++e) {
            const InfoEnemy& en = list[e];
            const std::string path = leveljson::ItemPath(leveljson::ItemPath("Grid", g) + ".listEnemy", e);
            const int type = static_cast<int>(en.Type);
            // The insert comes after the template test on purpose, so that only faulty kinds enter
            // the set; second is true just the first time.
            if (!LevelTemplates::Has(table, type) && reportedKinds.insert(type).second) {
                // Gives the designer a hint when the kind exists but belongs in the other list.
                const bool ship = !meteor && LevelTemplates::Has(t.spaceShip, type);
                p.Add(w, path + ".Type",
                      std::to_string(type) + " has no " + (meteor ? "meteor" : "enemy") + " template; " +
                          (meteor ? "a meteor wave (idThienThach " + std::to_string(wave.idThienThach) +
                                        ", -1 marks other waves) takes "
                                  : std::string("grid and path waves take ")) +
                          LevelTemplates::Values(table) + (ship ? " (space ships go in SpaceShips)" : ""));
            }
            // A missile bird without a missile to launch would only sit in its slot, harmless.
            const kinds::EnemyKind* kind = kinds::Find(en.Type);
            // Shares the set with the template check, so a kind already reported there gets no
            // second message about missiles. Find may return null for a kind without a table row.
            if (!meteor && !t.missile && kind && kind->attack == kinds::EnemyAttack::Missile &&
                reportedKinds.insert(type).second) {
                p.Add(w, path + ".Type",
                      std::to_string(type) + " fires homing missiles, but the game has no missile template");
            }
            CheckSlot(wave, en, w, path, p, !meteor && !loops);
        }
    }
}

void CheckSpaceShips(const InfoMap& wave, int w, const LevelTemplates& t, Problems& p) {
    for (std::size_t i = 0; i < wave.SpaceShips.size(); ++i) {
        const InfoEnemy& en = wave.SpaceShips[i];
        const std::string path = leveljson::ItemPath("SpaceShips", i);
        const int type = static_cast<int>(en.Type);
        // Unlike the grid check this keeps no set, so each ship of a wrong kind is listed.
        if (!LevelTemplates::Has(t.spaceShip, type)) {
            p.Add(w, path + ".Type",
                  std::to_string(type) + " has no space-ship template; space ships are kind " +
                      LevelTemplates::Values(t.spaceShip));
        }
        // Ships come to rest in a cell as well, even in a path wave that loops, so the position
        // check is always on.
        CheckSlot(wave, en, w, path, p, true);
        if (en.Arrow != 1 && en.Arrow != -1) {
            p.Add(w, path + ".Arrow",
                  std::to_string(en.Arrow) + " is not a side (1 slides in from the right, -1 from the left)");
        }
    }
}

}  // namespace

LevelTemplates LevelTemplates::Of(const std::vector<engine::Node*>& arrEnemy,
                                  const std::vector<engine::Node*>& arrThienThach,
                                  const std::vector<engine::Node*>& arrBoss, bool missile) {
    auto present = [](const std::vector<engine::Node*>& list) {
        std::vector<bool> out(list.size());
        // A null entry keeps its place in the list, because the index is the kind number that Has
        // looks up.
        for (std::size_t i = 0; i < list.size(); ++i) out[i] = list[i] != nullptr;
        return out;
    };
    // Space ships (their row in the enemy table says so) come from the enemy list but only through a wave's
    // SpaceShips.
    std::vector<bool> ships(arrEnemy.size()), enemies = present(arrEnemy);
    for (std::size_t i = 0; i < arrEnemy.size(); ++i) {
        ships[i] = enemies[i] && kinds::Is(static_cast<TypeEnemy>(i), kinds::EnemyRole::SpaceShip);
        // Taking ships out of the enemy table is what makes a ship placed in Grid fail the
        // template check.
        if (ships[i]) enemies[i] = false;
    }
    return {enemies, present(arrThienThach), present(arrBoss), ships, missile};
}

std::string LevelTemplates::Values(const std::vector<bool>& table) {
    std::string out;
    // Joins neighbouring kinds: a table with 0, 1, 2, 5, 7 and 8 present gives "0-2, 5, 7, 8". A
    // run of two is written with a comma, a longer one with a dash.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        std::size_t last = i;
        while (last + 1 < table.size() && table[last + 1]) ++last;
        if (!out.empty()) out += ", ";
        out += std::to_string(i);
        if (last > i) out += (last == i + 1 ? ", " : "-") + std::to_string(last);
        // Jumps to the end of the run so that its members are not listed again.
        i = last;
    }
    return out.empty() ? "none (no template is built)" : out;
}

std::string LevelProblem::Text(std::string_view file) const {
    std::string s(file);
    s += ": ";
    // Wave 0 stands for the level as a whole and is left out; wave 2 gives "file: wave 2: Width:
    // ...".
    if (wave > 0) s += "wave " + std::to_string(wave) + ": ";
    return s + field + ": " + what;
}

// An empty result means that no rule was broken. Problems of the whole level come first, then
// those of the waves in playing order.
std::vector<LevelProblem> CheckLevelRules(const MapData& map, const LevelTemplates& templates,
                                          const PathProbe& paths) {
    std::vector<LevelProblem> out;
    Problems p(out);
    if (map.lsInfo.empty()) {
        p.Add(0, "lsInfo", "has no waves; the level would be won before it starts");
    } else if (map.lsInfo.size() > static_cast<std::size_t>(kMaxWaves)) {
        p.Add(
            0, "lsInfo",
            std::to_string(map.lsInfo.size()) + " waves; a level holds at most " + std::to_string(kMaxWaves));
        // Stops before the loop, which would otherwise go through an unbounded number of waves. An
        // empty level needs no return, since the loop does nothing for it.
        return out;
    }
    if (map.haveBoss && !LevelTemplates::Has(templates.boss, static_cast<int>(map.typeBoss))) {
        p.Add(0, "typeBoss",
              std::to_string(static_cast<int>(map.typeBoss)) +
                  " is not a boss kind with a template; boss kinds the game has: " +
                  LevelTemplates::Values(templates.boss));
    }
    for (std::size_t i = 0; i < map.lsInfo.size(); ++i) {
        const InfoMap& wave = map.lsInfo[i];
        // Messages count waves from 1, so lsInfo[0] is wave 1.
        const int w = static_cast<int>(i) + 1;
        // With haveBoss set, only the last wave is the boss wave.
        const bool boss = map.haveBoss && i + 1 == map.lsInfo.size();
        const bool meteor = wave.idThienThach != -1;
        // The meteor test wins: a wave with idThienThach 2 is a meteor wave even if it names a
        // path. The first path name decides between the other two, so an empty namePath list
        // counts as a grid wave.
        const bool pathWave = !meteor && !wave.namePath.empty() && !wave.namePath[0].empty();
        const bool gridWave = !meteor && !pathWave;

        CheckBonus(wave, w, p);
        CheckGeometry(wave, w, p);
        // Must stay below the bonus and geometry checks, which hold for the boss wave too, and
        // above the Grid test, since a boss wave may have none.
        if (boss) continue;  // the boss wave spawns its boss, not its grid

        if (!meteor) {
            if (wave.namePath.empty()) {
                p.Add(w, "namePath", "needs at least 1 entry (\"\" for a grid wave)");
            } else if (pathWave && wave.namePath.size() < 2) {
                p.Add(w, "namePath",
                      "a path wave needs 2 entries (\"\" as the second sends everyone along the first)");
            }
        }
        // Each kind of wave is held only to the timing value it needs: Time for a grid, Speed for
        // paths and meteors. A Speed of 0 in a grid wave goes unreported.
        if (gridWave && !Within(wave.Time, 0, kMaxTime, true)) {
            p.Add(w, "Time",
                  "a grid wave needs a Time above 0 and at most " + Num(kMaxTime) + ", is " + Num(wave.Time));
        }
        if ((pathWave || meteor) && !Within(wave.Speed, 0, kMaxSpeed, true)) {
            p.Add(w, "Speed",
                  std::string(meteor ? "a meteor" : "a path") + " wave needs a Speed above 0 and at most " +
                      Num(kMaxSpeed) + ", is " + Num(wave.Speed));
        }
        if (pathWave) {
            // Looks at the first two names at most; further entries are ignored.
            for (std::size_t k = 0; k < std::min<std::size_t>(wave.namePath.size(), 2); ++k) {
                const std::string name = Trim(wave.namePath[k]);
                // An empty second name is a valid choice. A first name made of blanks still goes
                // to the probe as an empty name.
                if (k == 1 && name.empty()) continue;
                // The probe answers with a reason, or with empty text when the path is usable.
                // Without a probe the names are not checked.
                if (std::string why = paths ? paths(name) : std::string(); !why.empty()) {
                    p.Add(w, leveljson::ItemPath("namePath", k), "path \"" + name + "\": " + why);
                }
            }
        }
        if (meteor && !IsMeteorSide(wave.idThienThach)) {
            p.Add(
                w, "idThienThach",
                std::to_string(wave.idThienThach) +
                    " is not a meteor entry side (1 straight down, 2 from the right, 3 from the left; -1 for "
                    "a wave without meteors)");
        }
        // Runs before the Grid test, so ships are checked even in a wave whose Grid is missing.
        CheckSpaceShips(wave, w, templates, p);
        if (!wave.Grid) {
            p.Add(w, "Grid", "missing; every wave but the boss wave needs its enemies");
            // CheckEnemies dereferences Grid, so a wave without one must not get that far.
            continue;
        }
        // A wave of space ships alone is a wave too.
        const std::size_t count = EnemyCount(wave) + wave.SpaceShips.size();
        if (count == 0) {
            p.Add(w, "Grid", "has no enemies; the wave would never start, so the level would never end");
        } else if (count > static_cast<std::size_t>(kMaxEnemiesPerWave)) {
            p.Add(w, "Grid",
                  std::to_string(count) + " enemies; a wave holds at most " +
                      std::to_string(kMaxEnemiesPerWave));
            // A wave over the limit gets this one message; its enemies are not gone through one by
            // one.
            continue;
        }
        CheckEnemies(wave, w, meteor, templates, p);
    }
    return out;
}

// Rewrites the reader's index from 0 into a wave number from 1: "lsInfo[2].Width: expected a
// number" becomes "wave 3: Width: expected a number". An error that does not start with a
// well-formed lsInfo index comes back unchanged.
std::string LevelReaderMessage(const std::string& error) {
    const std::string prefix = "lsInfo[";
    if (!error.starts_with(prefix)) return error;
    const auto close = error.find(']');
    if (close == std::string::npos) return error;
    const std::string digits = error.substr(prefix.size(), close - prefix.size());
    // The digit limit keeps std::stoul below from throwing on an empty or oversized number.
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return error;
    }
    std::string rest = error.substr(close + 1);
    if (rest.starts_with(".")) rest = rest.substr(1);
    // When the wave itself has the wrong type no field name follows the bracket, so "lsInfo[2]:
    // expected an object" becomes "wave 3: (the wave): expected an object".
    if (rest.starts_with(":")) rest = "(the wave)" + rest;
    return "wave " + std::to_string(std::stoul(digits) + 1) + ": " + rest;
}

}  // namespace game
