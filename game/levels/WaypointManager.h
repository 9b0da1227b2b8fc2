#pragma once
// The registry of waypoint paths. There is one in the scene; the first use of instance() finds it with the
// only scene-wide search the game makes. Paths are the assets "Paths/<name>", read once and kept by the asset
// store.
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "game/levels/PathData.h"

namespace game {

class WaypointManager : public engine::Behaviour<WaypointManager> {
  public:
    std::string selected;  // the path picked while authoring; not used in play

    // The scene's manager (nullptr when there is none). Found on first use, which also runs Init().
    static WaypointManager* instance();
    // Switches off the manager node's own collider, which only matters to authoring.
    void Init();
    // The path asset, or nullptr when there is no such path or it is broken (the store names the field then).
    const PathData* GetPathData(std::string_view pathName) const;

    ~WaypointManager() override;

  private:
    static inline engine::InstanceSlot<WaypointManager> _instance;
};

}  // namespace game
