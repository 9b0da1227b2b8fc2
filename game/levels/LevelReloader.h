#pragma once
// Development runs: level, path and configuration files edited on disk while the game runs are taken at once.
// A good edit of the running level, of a path or of GameConfig restarts the running level (so nothing on the
// field mixes old data with new); a good edit of another level is read when that level starts; a bad edit
// gives one message naming the file and the field, and the old data stays in use. Records replaced by an edit
// stay alive for whatever still points at them. The level map's own path (Paths/LevelMap) lays out the map
// screen when the game starts and is not reloaded. Template files build the whole scene again (the scene's
// TemplateReloader).
#include <optional>
#include <string_view>

#include "engine/assets/AssetWatcher.h"
#include "engine/core/Node.h"

namespace game {

class LevelReloader : public engine::Behaviour<LevelReloader> {
  public:
    void OnFirstFrame() override;
    void OnFrame() override;

    // The level number of a logical level path ("Maps/Map12" is 12), or nothing.
    static std::optional<int> LevelOf(std::string_view logical);

  private:
    // Restarts the level being played, if one is, after an edit of `file`.
    static void RestartRunning(const std::string& file);
    // Takes an edited path or configuration file; false when it cannot be used (already reported).
    static bool TakeChangedAsset(const std::string& logical);

    engine::AssetWatcher watcher_;
};

}  // namespace game
