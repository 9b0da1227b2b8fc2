// One input, every JSON reader behind the asset store: the level, path and configuration readers, and the
// designer-file readers of the templates (each object of the file read field by field, as shot patterns,
// particle emitters and every kind of value a template field can hold). A reader may refuse the input (that
// is the point); it may not crash, hang, or throw past its caller.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Json.h"
#include "engine/extras/ShotPattern.h"
#include "fuzz/QuietLog.h"
#include "game/core/GameConfig.h"
#include "game/levels/LevelJson.h"
#include "game/levels/MapData.h"
#include "game/levels/PathData.h"
#include "game/scene/DesignerValues.h"

namespace {

// Every field of a template object read as each kind a template reader asks for, with and without a range.
void ReadAsTemplate(const nlohmann::json& object, const std::string& path,
                    std::vector<std::string>& problems) {
    engine::JsonFields f(object, path, problems);
    engine::ShotParams shot;
    (void)engine::ReadShotParams(f, shot);
    game::designer::EmitterLook emitter;
    game::designer::ReadEmitter(f, emitter);
    for (auto& [key, value] : object.items()) {
        const char* k = key.c_str();
        int32_t i = 0;
        float x = 0, lo = 0, hi = 0;
        bool b = false;
        std::string s;
        engine::Vec2 v2;
        engine::Vec3 v3;
        std::vector<int32_t> is;
        std::vector<float> fs;
        std::vector<std::string> ss;
        std::vector<engine::Vec3> v3s;
        engine::Color c;
        (void)f.Get(k, i), (void)f.Get(k, x), (void)f.Get(k, b), (void)f.Get(k, s), (void)f.Get(k, v2);
        (void)f.Get(k, v3), (void)f.Get(k, is), (void)f.Get(k, fs), (void)f.Get(k, ss), (void)f.Get(k, v3s);
        (void)f.Get(k, i, -100, 100), (void)f.Get(k, x, 0.0f, 1.0f), (void)f.Get(k, v2, -1.0f, 1.0f);
        (void)f.Get(k, is, 0, 10), (void)f.Get(k, fs, 0.0f, 10.0f);
        (void)game::designer::GetRange(f, k, lo, hi, 0.0f, 10.0f);
        (void)game::designer::GetColor(f, k, c);
        (void)game::designer::GetSprite(f, k, s);
        (void)f.Child(k).Require("kind");
    }
}

// Designer files nest their templates: the file's sections, the entries of a section, their parts.
void WalkTemplates(const nlohmann::json& j, const std::string& path, int depth,
                   std::vector<std::string>& problems) {
    if (depth > 4) return;
    if (j.is_object()) {
        ReadAsTemplate(j, path, problems);
        for (auto& [key, value] : j.items())
            WalkTemplates(value, path.empty() ? key : path + "." + key, depth + 1, problems);
    } else if (j.is_array()) {
        for (auto& value : j) WalkTemplates(value, path + "[]", depth + 1, problems);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    std::string error;
    if (!game::leveljson::ParseText(text, j, error)) return 0;

    game::MapData level;
    error.clear();
    if (game::ReadMapData(j, level, error))
        (void)game::EnemyCount(level.lsInfo.empty() ? game::InfoMap{} : level.lsInfo[0]);

    game::PathData path;
    error.clear();
    (void)game::ReadPathData(j, path, error);

    game::GameConfig config;
    std::vector<std::string> problems;
    (void)game::GameConfig::Read(j, config, problems);

    problems.clear();
    WalkTemplates(j, "", 0, problems);
    return 0;
}
