#include "game/scene/GameScene.h"

#include "engine/platform/Platform.h"
#include "game/bot/Bot.h"
#include "game/core/GameManager.h"

namespace game {
namespace {

constexpr const char* kGameScene = "Game";

// The autopilot sits on its own root, so no screen switch turns it off.
Bot& AddBot(engine::Scene& scene) {
    return scene.CreateRoot("Bot").AddComponent<Bot>();
}

}  // namespace

void RegisterScenes() {
    engine::Scene::Register("Boot", [](engine::Scene& s) { s.CreateRoot("Boot").AddComponent<InitGame>(); });
    engine::Scene::Register(kGameScene, [](engine::Scene& s) {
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
    if (Bot::enabled) AddBot(ctx.scene);
}

void SetAutopilot(bool on) {
    // A --bot run's tally stays in the dump too once a script takes the finger back.
    if (on || Bot::enabled) Bot::NoteHanded();
    Bot::enabled = on;
    engine::Scene* scene = engine::Scene::Current();
    // Before the game scene is up (a 'bot on' ahead of the first frame) the flag is enough: its build adds
    // the Bot, as it does again when a development run rebuilds it.
    if (!scene || scene->name() != kGameScene) return;
    Bot* bot = scene->FindComponent<Bot>(false);
    if (on) {
        if (!bot) AddBot(*scene).TakeOver();
    } else if (bot) {
        bot->LetGo();
        // Off at once: a Bot only queued for destruction would still play the next frame.
        bot->node().SetActive(false);
        bot->node().Destroy();
    }
}

}  // namespace game
