#include "game/scene/GameScene.h"

#include "engine/platform/Platform.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"

namespace game {

void RegisterScenes() {
    engine::Scene::Register("Boot", [](engine::Scene& s) { s.CreateRoot("Boot").AddComponent<InitGame>(); });
    engine::Scene::Register("Game", [](engine::Scene& s) {
        GameSceneContext ctx{s};
        BuildShell(ctx);
        BuildMenus(ctx);
        BuildGameplay(ctx);
        BuildWorld(ctx);
        BuildEnemies(ctx);
        BuildPlayer(ctx);
        BuildBosses(ctx);
        if (engine::Platform::IsDevelopmentBuild()) BuildDevTools(ctx);
        // The autopilot sits on its own root, so no screen switch turns it off.
        if (Bot::enabled) s.CreateRoot("Bot").AddComponent<Bot>();
    });
}

}  // namespace game
