// One input, every JSON reader behind the asset store: the level, path and configuration readers. A reader
// may refuse the input (that is the point); it may not crash, hang, or throw past its caller.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/QuietLog.h"
#include "game/core/GameConfig.h"
#include "game/levels/LevelJson.h"
#include "game/levels/MapData.h"
#include "game/levels/PathData.h"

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
    return 0;
}
