#pragma once
// The application: parses the command line, starts the engine's services, opens a window (or runs headless),
// builds the first scene, runs frames (driven by a scenario script when one is given) and tears everything
// down.
//
//   int main(int argc, char** argv) {
//       game::RegisterScenes();
//       engine::AppConfig config;
//       config.programName = "shooter";
//       config.packageId = "com.example.shooter";
//       config.firstScene = "Boot";
//       config.assetsDir = SHOOTER_ASSETS_DIR;
//       config.dump = game::DumpGameState;
//       config.configure = [](const engine::Options& o) { if (o.level) ...; };
//       return engine::AppMain(argc, argv, config);
//   }
//
// Exit status: 0 when the run ends (the player quits, --seconds is reached, the script ends), 1 when a script
// check fails or an output file cannot be written, 2 for a bad option or script line (nothing is run then).
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/Options.h"
#include "engine/prefs/PrefStore.h"

namespace engine {

struct AppConfig {
    // Who the application is; the engine has no name of its own to fall back on.
    std::string programName;  // in messages and the usage when the command line does not name the program
    std::string packageId;    // Platform::PackageId(), for store links
    std::string prefsFolder;  // the folder of the default preference file in the user's data directory;
                              // empty: the program name
    std::string firstScene;   // registered with Scene::Register
    std::filesystem::path assetsDir;                     // the default of --assets
    std::vector<std::filesystem::path> extraAssetRoots;  // searched after the assets (generated files)
    std::string windowTitle;                             // empty: the program's name
    // The ranges of the application's preference keys, repaired when the file is opened.
    PrefSchema prefSchema;
    // Adds the application's keys to the state dump that scripts query and --dump writes.
    std::function<void(nlohmann::json&)> dump;
    // Hands the first finger to the application's autopilot (true: it plays on from the screen shown) or
    // takes it back (false: its finger lifts before the call returns), for a script's `bot on` / `bot off`.
    // Unset, a script's `bot` line fails: there is no autopilot.
    std::function<void(bool on)> autopilot;
    // Runs once the options are parsed, the preferences open (with the script's start-up pref lines applied)
    // and the platform flags set, before the first scene is built.
    std::function<void(const Options&)> configure;
};

int AppMain(int argc, char** argv, const AppConfig& config);

class App {
  public:
    // The options of the running application (defaults before AppMain has parsed them).
    static const Options& options();
    // Ends the run after the current frame, as closing the window does.
    static void RequestQuit();
    static bool QuitRequested();
};

}  // namespace engine
