/*
 * Turns parsed level JSON into the level records and answers two small questions about a wave. The
 * readers nest as the records do: a level reads its waves, a wave its groups, a group its enemy
 * slots, and each hands its field path down so that an error can name the exact place. A record
 * reader fills a local and passes it to the caller's object only after its last field, so a
 * failure deep inside leaves the outer record untouched. The first failure returns false straight
 * up through the nesting.
 */
#include "game/levels/MapData.h"

#include <nlohmann/json.hpp>

#include "game/levels/LevelJson.h"

namespace game {

using nlohmann::json;
using namespace leveljson;

namespace {

// The highest numbers the kind tables give: a level may name any kind up to them.
constexpr int32_t kLastEnemyKind = kinds::kLastEnemy;
constexpr int32_t kLastBossKind = kinds::kLastBoss;

// The range is checked on the plain integer, before the cast, because the kind later indexes a
// template list. 0 and kLastEnemyKind are both accepted; `out` is written only on success.
bool ReadEnemyKind(const json& value, std::string_view path, TypeEnemy& out, std::string& error) {
    int32_t v = 0;
    if (!ReadInt(value, path, v, error)) return false;
    if (v < 0 || v > kLastEnemyKind) {
        return Fail(error, path,
                    std::to_string(v) + " is not an enemy kind (0.." + std::to_string(kLastEnemyKind) + ")");
    }
    out = static_cast<TypeEnemy>(v);
    return true;
}

// Works like ReadEnemyKind but with a lower bound of -1, so `out` may hold a value that is no
// index into a boss list. Code that picks a boss by this kind has to rule out -1 first.
bool ReadBossKind(const json& value, std::string_view path, TypeBoss& out, std::string& error) {
    int32_t v = 0;
    if (!ReadInt(value, path, v, error)) return false;
    // -1 is how the game marks "no boss", so a level without one may carry it.
    if (v < -1 || v > kLastBossKind) {
        return Fail(error, path,
                    std::to_string(v) + " is not a boss kind (0.." + std::to_string(kLastBossKind) + ")");
    }
    out = static_cast<TypeBoss>(v);
    return true;
}

// A text that is present but empty still fills the optional, so "" stays distinct from a missing
// field, which leaves it without a value.
bool ReadOptionalText(const json& value, std::string_view path, std::optional<std::string>& out,
                      std::string& error) {
    std::string text;
    if (!ReadString(value, path, text, error)) return false;
    out = std::move(text);
    return true;
}

// The chain of || stops at the first field that fails, so the reported error follows the order of
// the reads here and not the order of the keys in the asset.
bool ReadEnemyAt(const json& j, std::string_view path, InfoEnemy& out, std::string& error) {
    if (!ExpectObject(j, path, error)) return false;
    InfoEnemy e;
    if (!ReadField(j, path, "Type", e.Type, error, ReadEnemyKind) ||
        !ReadField(j, path, "Health", e.Health, error, ReadInt) ||
        !ReadField(j, path, "dx", e.dx, error, ReadInt) || !ReadField(j, path, "dy", e.dy, error, ReadInt) ||
        !ReadField(j, path, "Delay", e.Delay, error, ReadFloat) ||
        !ReadField(j, path, "Speed", e.Speed, error, ReadFloat) ||
        !ReadField(j, path, "Arrow", e.Arrow, error, ReadInt)) {
        return false;
    }
    out = e;
    return true;
}

bool ReadGroupAt(const json& j, std::string_view path, GroupEnemy& out, std::string& error) {
    if (!ExpectObject(j, path, error)) return false;
    GroupEnemy g;
    // Binds the element reader, which ReadList takes as a fifth argument, so that the result has
    // the four-argument form ReadField calls.
    auto readEnemies = [](const json& v, std::string_view p, std::vector<InfoEnemy>& o, std::string& e) {
        return ReadList(v, p, o, e, ReadEnemyAt);
    };
    if (!ReadField(j, path, "listEnemy", g.listEnemy, error, readEnemies)) return false;
    out = std::move(g);
    return true;
}

// The list goes into a plain vector first and fills the optional only when every group was read.
// An asset with an empty Grid list therefore gives a present grid of no groups, while a missing
// one stays absent; EnemyCount is 0 for both.
bool ReadGrid(const json& j, std::string_view path, std::optional<std::vector<GroupEnemy>>& out,
              std::string& error) {
    std::vector<GroupEnemy> groups;
    if (!ReadList(j, path, groups, error, ReadGroupAt)) return false;
    out = std::move(groups);
    return true;
}

bool ReadPositions(const json& v, std::string_view p, std::vector<engine::Vec3>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadVec3);
}
bool ReadIntList(const json& v, std::string_view p, std::vector<int32_t>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadInt);
}
bool ReadStringList(const json& v, std::string_view p, std::vector<std::string>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadString);
}

bool ReadEnemyList(const json& v, std::string_view p, std::vector<InfoEnemy>& o, std::string& e) {
    return ReadList(v, p, o, e, ReadEnemyAt);
}

// A new wave field needs its member in InfoMap and a read in this chain. Keys must match in
// spelling and case ("row" but "Width"): since unknown keys are ignored, a misspelled one leaves
// the default in place without an error.
bool ReadWaveAt(const json& j, std::string_view path, InfoMap& out, std::string& error) {
    if (!ExpectObject(j, path, error)) return false;
    InfoMap w;
    if (!ReadField(j, path, "TextWave", w.TextWave, error, ReadOptionalText) ||
        !ReadField(j, path, "Width", w.Width, error, ReadInt) ||
        !ReadField(j, path, "row", w.row, error, ReadInt) ||
        !ReadField(j, path, "column", w.column, error, ReadInt) ||
        !ReadField(j, path, "idThienThach", w.idThienThach, error, ReadInt) ||
        !ReadField(j, path, "posSafe", w.posSafe, error, ReadPositions) ||
        !ReadField(j, path, "posUnSafe", w.posUnSafe, error, ReadPositions) ||
        !ReadField(j, path, "TypeSort", w.TypeSort, error, ReadInt) ||
        !ReadField(j, path, "Distance", w.Distance, error, ReadFloat) ||
        !ReadField(j, path, "Bonus", w.Bonus, error, ReadIntList) ||
        !ReadField(j, path, "Time", w.Time, error, ReadFloat) ||
        !ReadField(j, path, "Speed", w.Speed, error, ReadFloat) ||
        !ReadField(j, path, "namePath", w.namePath, error, ReadStringList) ||
        !ReadField(j, path, "posStart", w.posStart, error, ReadVec2) ||
        !ReadField(j, path, "rotation", w.rotation, error, ReadBool) ||
        !ReadField(j, path, "Count", w.Count, error, ReadInt) ||
        !ReadField(j, path, "Loop", w.Loop, error, ReadBool) ||
        !ReadField(j, path, "isFreeStyle", w.isFreeStyle, error, ReadBool) ||
        !ReadField(j, path, "Grid", w.Grid, error, ReadGrid) ||
        !ReadField(j, path, "SpaceShips", w.SpaceShips, error, ReadEnemyList)) {
        return false;
    }
    // Moved, not copied, since a wave owns several lists and `w` is not used again.
    out = std::move(w);
    return true;
}

}  // namespace

// With an empty path the wave itself is the root, so its errors start at the wave's field, as in
// `Grid[0].listEnemy[3].Health`, without the `lsInfo[2].` that a level puts before it.
bool ReadInfoMap(const json& j, InfoMap& out, std::string& error) {
    return ReadWaveAt(j, "", out, error);
}

// typeBoss is read and range-checked even when haveBoss is false, so a kind outside the range
// rejects the whole level either way.
bool ReadMapData(const json& j, MapData& out, std::string& error) {
    if (!ExpectObject(j, "", error)) return false;
    MapData m;
    auto readWaves = [](const json& v, std::string_view p, std::vector<InfoMap>& o, std::string& e) {
        return ReadList(v, p, o, e, ReadWaveAt);
    };
    if (!ReadField(j, "", "lsInfo", m.lsInfo, error, readWaves) ||
        !ReadField(j, "", "haveBoss", m.haveBoss, error, ReadBool) ||
        !ReadField(j, "", "typeBoss", m.typeBoss, error, ReadBossKind) ||
        !ReadField(j, "", "pet", m.pet, error, ReadBool)) {
        return false;
    }
    out = std::move(m);
    return true;
}

// False for -1, for the record's default 0 and for anything above 3, so a wave that leaves the
// field out names no entry side.
bool IsMeteorSide(int32_t idThienThach) {
    return idThienThach >= 1 && idThienThach <= 3;
}

// Groups of 3, 0 and 5 slots give 8. The wave's SpaceShips are not included.
std::size_t EnemyCount(const InfoMap& wave) {
    std::size_t n = 0;
    if (wave.Grid) {
        for (const GroupEnemy& g : *wave.Grid) n += g.listEnemy.size();
    }
    return n;
}

}  // namespace game
