#pragma once
// Development runs: template files (templates/*.json under the asset roots, the designer values the scene's
// builders read) edited on disk while the game runs. A good edit builds the whole scene "Game" again from the
// files and, when a level was on screen, enters that level again, so every enemy, shot and pickup from then
// on is made from the new templates; otherwise the game starts again on the home screen. A bad edit gives one
// message naming the file and the first bad field, and the old templates stay in use. An edit is taken whole
// or not at all: a field the start-up would have put back to its built-in value refuses the edit.
//
// Why the whole scene and not only the templates that changed: a template is copied into live instances,
// copied up front into pools (the shot pools hold their copies from their creation on), pointed at by the
// builders' wiring (the director, the loader's tables, the weapons, the bosses and their patterns) and
// reached through static slots. Swapping some templates in place would leave each of those on the old ones,
// or dangling, and every new kind of reference would need its own repair. Building the scene again takes the
// path every start-up takes: the old nodes, copies, pools and slots go with the old scene at the frame's
// scene-load point, before anything of that frame runs, and every reference is wired afresh. Coins,
// purchases and settings live in the preferences, and the ad networks' root is kept across scene loads.
//
// Before the old scene is given up, the edit is checked by a dry build of the same parts into a scene of its
// own whose components are never created (nothing starts, subscribes or fills a slot) with the log captured:
// what the builders would say about the edited file is the verdict.
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/AssetWatcher.h"
#include "engine/core/Node.h"
#include "engine/core/Resets.h"

namespace game {

class TemplateReloader : public engine::Behaviour<TemplateReloader> {
  public:
    void OnFirstFrame() override;
    void OnFrame() override;

    // The one message about an edited template file (a logical path, "templates/enemies") that cannot be
    // used, or empty when it can. Builds the scene's parts into a scene of its own, which goes again.
    static std::string EditProblem(std::string_view logical);

  private:
    // Builds the scene again at the next scene-load point, entering the level on screen again.
    static void Rebuild(const std::string& why);

    // What the rebuild says, said by the new scene's reloader once the new log overlay listens.
    static inline engine::Static<std::string> announce_{std::string()};

    engine::AssetWatcher watcher_;
    std::set<std::string> refused_;  // files whose last edit was refused: no rebuild reads them meanwhile
};

}  // namespace game
