#include "game/scene/GameScene.h"

#include "engine/platform/Platform.h"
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
    });
}

}  // namespace game
