#include "game/scene/GameScene.h"

#include "engine/platform/Platform.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"

namespace game {

void RegisterScenes() {
    engine::Scene::Register("Boot", [](engine::Scene& s) { s.CreateRoot("Boot").AddComponent<InitGame>(); });
    engine::Scene::Register("Game", [](engine::Scene& s) {
        GameSceneContext ctx{s};
        BuildGameParts(ctx);
    });
}

void BuildGameParts(GameSceneContext& ctx) {
    BuildShell(ctx);
    BuildMenus(ctx);
    BuildGameplay(ctx);
    BuildWorld(ctx);
    BuildEnemies(ctx);
    BuildPlayer(ctx);
    BuildBosses(ctx);
    if (ctx.checkOnly) return;
    if (engine::Platform::IsDevelopmentBuild()) BuildDevTools(ctx);
    // The autopilot sits on its own root, so no screen switch turns it off.
    if (Bot::enabled) ctx.scene.CreateRoot("Bot").AddComponent<Bot>();
}

}  // namespace game
