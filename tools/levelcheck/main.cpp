// levelcheck ASSETS_DIR: checks every level (Maps/Map*.json) and path (Paths/*.json) under ASSETS_DIR.
// Exit 0 when clean, 1 with one line per failure, 2 on a bad command line.
#include <iostream>
#include <string_view>

#include "game/scene/GameScene.h"
#include "tools/levelcheck/LevelCheck.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::cerr << "usage: levelcheck ASSETS_DIR\n";
        return 2;
    }
    // The kinds a level may use are the ones the game builds templates for, from these very assets.
    const game::LevelTemplates templates = game::BuiltLevelTemplates({argv[1]});
    const game::levelcheck::Report report = game::levelcheck::CheckAssets(argv[1], templates);
    for (const std::string& failure : report.failures) std::cout << failure << "\n";
    std::cout << "levelcheck: " << report.levels << " levels, " << report.paths << " paths, "
              << report.failures.size() << " problem(s)\n";
    return report.failures.empty() ? 0 : 1;
}
