// The gameplay screen: the session, its playfield and the loading screen.
#include "game/core/GameManager.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/GamePlayManager.h"
#include "game/gameplay/LoadingManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/UiKit.h"

namespace game {

void BuildGameplay(GameSceneContext& ctx) {
    engine::Node& screen = *ctx.gameplayScreen;
    engine::Node& field = ui::Panel(screen, "Playfield");
    ctx.gamePlay = &field.AddComponent<GamePlay>();
    ctx.gamePlayManager->gamePlay = ctx.gamePlay;
    ctx.gamePlay->gamePlayManager = ctx.gamePlayManager;

    engine::Node& loading = ui::Panel(screen, "Loading");
    loading.SetActive(false);
    ctx.loading = &loading.AddComponent<LoadingManager>();
    ctx.gamePlay->loadingManager = ctx.loading;
    ctx.gameManager->loadManager = ctx.loading;
}

}  // namespace game
