// The play field's world objects: the sky, the level loader on the formation root, the meteor root and the
// waypoint registry.
#include <string>

#include "engine/render/SpriteView.h"
#include "game/gameplay/GamePlay.h"
#include "game/gameplay/LoadingManager.h"
#include "game/levels/Formation.h"
#include "game/levels/LoadMap.h"
#include "game/levels/ScrollingBackground.h"
#include "game/levels/WaypointManager.h"
#include "game/scene/GameScene.h"

namespace game {

namespace {

// Behind everything else drawn in the world.
constexpr int kSkyLayer = -100;

// The sky: one quad over the whole 7.2 x 12.8 field (the pictures are drawn for it, so nothing stretches),
// and the four star fields a level may show. They tile vertically, so the scrolled texture never shows a
// seam.
void BuildSky(GameSceneContext& ctx, LoadMap& loader) {
    engine::Node& bg = ctx.world->CreateChild("Background");
    bg.AddComponent<ScrollingBackground>().speed = 0.02f;
    for (int i = 1; i <= 4; ++i) {
        auto mat = std::make_shared<engine::Material>();
        mat->texture = engine::Sprite::Load("sprites/game/bg_stars_" + std::to_string(i));
        loader.matsBg.push_back(mat);
    }
    engine::Node& sky = bg.CreateChild("Sky");
    auto& quad = sky.AddComponent<engine::QuadView>();
    quad.size = {7.2f, 12.8f};
    quad.sortingLayer = kSkyLayer;
    quad.material = loader.matsBg.front();  // until the first level picks one
    loader.trnBg = &bg;
}

void BuildLevels(GameSceneContext& ctx) {
    engine::Node& root = ctx.world->CreateChild("LoadMap");
    root.SetLocalPosition({0, kFormationY, 0});
    LoadMap& loader = root.AddComponent<LoadMap>();
    ctx.loadMap = &loader;
    if (ctx.loading) ctx.loading->loadMap = &loader;
    BuildSky(ctx, loader);
    // Meteors fly in world units, so their root is a world node; the playfield hands it to the loader.
    if (ctx.gamePlay && !ctx.gamePlay->trnThienThach)
        ctx.gamePlay->trnThienThach = &ctx.world->CreateChild("ThienThach");
    ctx.world->CreateChild("WaypointManager").AddComponent<WaypointManager>();
}

}  // namespace

void BuildWorld(GameSceneContext& ctx) {
    BuildLevels(ctx);
}

}  // namespace game
