// The level loader's template tables as the game builds them, for the level validator: the tool builds the
// scene "Game" headless and silent, reads what its loader can spawn and takes the scene down again.
#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "game/levels/LoadMap.h"
#include "game/scene/GameScene.h"

namespace game {

LevelTemplates BuiltLevelTemplates(const std::vector<std::filesystem::path>& assetRoots) {
    // The build's own complaints (a sound the tree lacks) are not the validator's findings.
    engine::Log::SetStderr(false);
    engine::Resets::All();
    engine::Prefs::OpenInMemory();
    engine::Assets::SetRoots(assetRoots);
    engine::Audio::SetSilent(true);
    engine::Platform::SetHeadless(true);
    RegisterScenes();
    LevelTemplates tables;
    {
        engine::Scene scene;
        scene.LoadNow("Game");
        if (const LoadMap* loader = scene.FindComponent<LoadMap>()) tables = loader->Templates();
    }
    engine::Resets::All();
    engine::Log::SetStderr(true);
    return tables;
}

}  // namespace game
