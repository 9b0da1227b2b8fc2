/*
 * Finds the scene's path registry on first use, keeps it for later calls, and turns a path name
 * into an asset load.
 */
#include "game/levels/WaypointManager.h"

#include "engine/assets/AssetStore.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"

namespace game {

WaypointManager* WaypointManager::instance() {
    if (!_instance) {
        engine::Scene* scene = engine::Scene::Current();
        if (!scene) return nullptr;
        // A search that finds nothing leaves the slot empty, so the next call searches again.
        _instance.Set(scene->FindComponent<WaypointManager>(true));
        if (_instance) _instance->Init();
    }
    return _instance;
}

WaypointManager::~WaypointManager() {
    _instance.Clear(this);
}

void WaypointManager::Init() {
    if (auto* collider = node().GetComponent<engine::Collider2D>()) collider->enabled = false;
}

const PathData* WaypointManager::GetPathData(std::string_view pathName) const {
    // For example, "swoop_left" becomes "Paths/swoop_left".
    const std::string logical = "Paths/" + std::string(pathName);
    // A missing path is reported once, by the caller, with the path's name.
    if (!engine::Assets::Exists(logical)) return nullptr;
    return engine::Assets::Load<PathData>(logical, ReadPathData);
}

}  // namespace game
