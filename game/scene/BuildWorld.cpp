// The play field's world objects: the level loader on the formation root.
#include "game/gameplay/LoadingManager.h"
#include "game/levels/LoadMap.h"
#include "game/scene/GameScene.h"

namespace game {

void BuildWorld(GameSceneContext& ctx) {
    engine::Node& root = ctx.world->CreateChild("LoadMap");
    root.SetLocalPosition({0, 4.0f, 0});
    ctx.loadMap = &root.AddComponent<LoadMap>();
    if (ctx.loading) ctx.loading->loadMap = ctx.loadMap;
}

}  // namespace game
