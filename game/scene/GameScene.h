#pragma once
// The composition root: builds the boot scene and the scene "Game" with every screen, template and designer
// reference. Each subsystem adds its part in its own Build*.cpp file; GameScene.cpp calls them in order.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "game/levels/LevelRules.h"

namespace game {

class GameManager;
class HomeManager;
class SelectLevelManager;
class GamePlayManager;
class ShopManager;
class LoadingManager;
class SoundManager;
class GamePlay;
class LoadMap;

struct GameSceneContext {
    engine::Scene& scene;
    // A build that is only read, never run (checking an edited template file): the parts whose nodes reach
    // outside the scene (the ad networks and their analytics file, the development tools, the autopilot) are
    // left out.
    bool checkOnly = false;
    engine::Node* world = nullptr;      // parent of everything drawn in the play field
    engine::Node* canvas = nullptr;     // the UI canvas
    engine::Node* templates = nullptr;  // inactive holder of every template
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;
    HomeManager* home = nullptr;
    SelectLevelManager* selectLevel = nullptr;
    GamePlayManager* gamePlayManager = nullptr;
    ShopManager* shop = nullptr;
    GamePlay* gamePlay = nullptr;
    LoadingManager* loading = nullptr;
    LoadMap* loadMap = nullptr;
    engine::Node* homeScreen = nullptr;
    engine::Node* selectScreen = nullptr;
    engine::Node* gameplayScreen = nullptr;
    engine::Node* shopScreen = nullptr;
    // Filled by the world builders for the ones after them.
    engine::Node* enemyDirector = nullptr;  // parent of pickups and enemy shots
    engine::Node* ship = nullptr;
};

// Registers "Boot" and "Game" with the engine.
void RegisterScenes();
// Every part of the scene "Game", in build order (its factory).
void BuildGameParts(GameSceneContext& ctx);

// The parts, in build order.
void BuildShell(GameSceneContext& ctx);     // camera, world, canvas, shell, sound, ads, screen panels
void BuildMenus(GameSceneContext& ctx);     // home, settings, level select, bonus shop, shop screen
void BuildGameplay(GameSceneContext& ctx);  // HUD, loading screen, in-game panels, playfield
void BuildWorld(GameSceneContext& ctx);     // level loader, formation root, background, sway
void BuildEnemies(GameSceneContext& ctx);   // enemy director, enemy and pickup templates, effects
void BuildPlayer(GameSceneContext& ctx);    // the ship, its weapons, projectiles and the bomb
void BuildBosses(GameSceneContext& ctx);    // the seven boss templates and their projectile pools
void BuildAds(GameSceneContext& ctx);       // the ad manager, the test ad networks and their overlay
void BuildDevTools(GameSceneContext& ctx);  // development runs: ad diagnostics, the log overlay, asset reload

// What the level loader of a freshly built scene "Game" can spawn, read with the given asset roots. Builds
// and takes down a whole scene with the engine's services: for tools, not for a running game.
LevelTemplates BuiltLevelTemplates(const std::vector<std::filesystem::path>& assetRoots);

// A script's `bot on` / `bot off` (the application's autopilot hook): hands the finger to the autopilot,
// which plays on from the screen shown (a Bot is added when the scene has none), or takes it back, lifting
// the autopilot's finger at once.
void SetAutopilot(bool on);

// The game's keys of the scenario driver's state dump.
void DumpGameState(nlohmann::json& out);

}  // namespace game
