// The starflock executable: the game's scenes and its part of the state dump, handed to the engine's
// application.
#include "engine/app/App.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/scene/GameScene.h"

int main(int argc, char** argv) {
    game::RegisterScenes();
    engine::AppConfig config;
    config.programName = "starflock";
    config.packageId = "com.starflock.game";
    // Where players' progress has always been kept: changing it would lose it.
    config.prefsFolder = "starflock";
    config.firstScene = "Boot";
    config.assetsDir = STARFLOCK_ASSETS_DIR;
    config.extraAssetRoots = {STARFLOCK_GENERATED_DIR};
    config.windowTitle = "Starflock";
    config.dump = game::DumpGameState;
    config.autopilot = game::SetAutopilot;
    config.prefSchema = game::prefkeys::Schema();
    // --level N starts straight into level N once the shell is up (for testing and for developers).
    config.configure = [](const engine::Options& o) {
        game::GameManager::startLevel = o.level.value_or(0);
        game::Bot::enabled = o.bot;
        game::Bot::ResetStats();
    };
    return engine::AppMain(argc, argv, config);
}
