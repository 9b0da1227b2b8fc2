/*
 * Polls a file watcher each frame and feeds changed files to the loader that owns them.
 * OnFirstFrame registers the level, path and configuration files, and OnFrame sorts each change by
 * its logical path: a level goes to the LoadMap, anything else to TakeChangedAsset. Only after the
 * new data has been accepted may RestartRunning start the level again, and it does so only during
 * play or pause.
 */
#include "game/levels/LevelReloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/Extensions.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/gameplay/PanelPause.h"
#include "game/levels/LoadMap.h"
#include "game/levels/PathData.h"

namespace game {

namespace {
constexpr std::string_view kPrefix = "Maps/Map";
constexpr std::string_view kConfig = "GameConfig";
constexpr std::string_view kPaths = "Paths/";
constexpr std::string_view kMapPath = "Paths/LevelMap";  // laid out into the map screen once

std::string LevelPath(int level) {
    return std::string(kPrefix) + std::to_string(level);
}

LoadMap* Loader() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->loadManager ? gm->loadManager->loadMap : nullptr;
}

// A level being played (or paused), not one being loaded or over.
bool Playing(int level) {
    const StateGame s = GamePlayManager::state;
    return GameManager::scene == Scene::GAMEPLAY && LoadMap::idMap == level &&
           (s == StateGame::PLAY || s == StateGame::PAUSE) && GamePlayManager::Instance;
}
}  // namespace

std::optional<int> LevelReloader::LevelOf(std::string_view logical) {
    if (logical.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    // "Maps/Map12" leaves "12"; "Maps/Map" and "Maps/Map1b" are turned down. The limit of six
    // digits keeps std::stoi from throwing on overflow.
    const std::string_view digits = logical.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return std::stoi(std::string(digits));
}

void LevelReloader::OnFirstFrame() {
    // Every level and path file under the roots, so an edit of a level not yet started drops the remembered
    // one too.
    for (const auto& root : engine::Assets::Roots()) {
        // With the error code, a root that lacks the folder gives an empty loop instead of an
        // exception.
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(root / "Maps", ec)) {
            if (f.path().extension() != ".json") continue;
            const std::string logical = "Maps/" + f.path().stem().string();
            if (LevelOf(logical)) watcher_.Watch(logical);
        }
        for (const auto& f : std::filesystem::directory_iterator(root / "Paths", ec)) {
            const std::string logical = std::string(kPaths) + f.path().stem().string();
            if (f.path().extension() == ".json" && logical != kMapPath) watcher_.Watch(logical);
        }
    }
    watcher_.Watch(kConfig);
}

void LevelReloader::RestartRunning(const std::string& file) {
    // Passing idMap itself makes the level comparison true, so this tests the scene, the state and
    // the session.
    if (!Playing(LoadMap::idMap)) return;
    engine::Log::Message(file + " changed: level " + std::to_string(LoadMap::idMap) + " starts again");
    GamePlayManager& session = *GamePlayManager::Instance;
    // A restart from pause has to take the panel down first, as PanelPause::ClickAgain does.
    if (GamePlayManager::state == StateGame::PAUSE && session.panelPause)
        Extensions::Hide(*session.panelPause);
    session.RestartLevel();
}

bool LevelReloader::TakeChangedAsset(const std::string& logical) {
    if (logical == kConfig) {
        const GameConfig* fresh = GameConfig::Reload();
        // GameManager keeps its own pointer to the configuration and would go on reading the old
        // record without this.
        if (fresh && GameManager::Instance) GameManager::Instance->config = fresh;
        return fresh != nullptr;
    }
    if (logical.starts_with(kPaths))
        return engine::Assets::Reload<PathData>(logical, ReadPathData) != nullptr;
    return false;
}

void LevelReloader::OnFrame() {
    LoadMap* loader = Loader();
    // Until the loader exists the watcher is not ticked, so no change is taken and then lost.
    if (!loader) return;
    // A level file added after the start (or under a root added later) is watched from its first play.
    if (LoadMap::idMap > 0) watcher_.Watch(LevelPath(LoadMap::idMap));
    // Unscaled time keeps the polling independent of the game's time scale.
    for (const std::string& logical : watcher_.Tick(engine::Time::UnscaledDeltaTime())) {
        const std::optional<int> level = LevelOf(logical);
        if (level) {
            // The order matters: the loader is offered an edit of any level, and only then is the
            // number compared, so an edit of level 5 during level 3 is taken without a restart.
            if (loader->TakeChangedLevel(*level) && LoadMap::idMap == *level)
                RestartRunning(logical + ".json");
        } else if (TakeChangedAsset(logical)) {
            engine::Log::Message(logical + ".json changed: taken");
            RestartRunning(logical + ".json");
        }
    }
}

}  // namespace game
