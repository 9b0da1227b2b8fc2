#pragma once
// Development runs: level files edited on disk while the game runs are taken at once. A good edit of the
// running level restarts it with the new waves; a good edit of another level is read when that level starts;
// a bad edit gives one message naming the file and the field, and the old level stays in use.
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
    engine::AssetWatcher watcher_;
};

}  // namespace game
