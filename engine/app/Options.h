#pragma once
// The executable's command line. Parsing is pure apart from two checks that belong to the values themselves:
// the script file must be readable and the assets folder must exist, so a typo fails at once with exit status
// 2 instead of part-way through a run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Options {
    bool headless = false;
    std::optional<uint64_t> seed;      // none: headless runs use 1, window runs the clock
    std::filesystem::path prefs;       // empty: the application's PrefStore::DefaultPath
    std::filesystem::path assets;      // empty: the application's default assets folder
    std::filesystem::path script;      // empty: no scenario
    std::optional<double> seconds;     // stop after this much real game time
    std::filesystem::path screenshot;  // written at the end when set
    std::filesystem::path dump;        // written at the end when set
    std::optional<int> level;          // the level to start at, 1 or more
    std::filesystem::path record;      // write the run's input here (a replay file)
    std::filesystem::path replay;      // play a recorded run back instead of taking input
    bool editor = false;
    bool dev = false;             // a development run: the platform's development-build query answers true
    bool fullscreen = false;      // the window fills the screen (letterboxed 9:16)
    bool bot = false;             // the autopilot plays, through the same touch input a player gives
    bool softwareRender = false;  // the window never presents through an accelerated renderer
    // The tallest picture our rasteriser draws for a window, scaled up to fill a taller one (0: no cap): a
    // phone-sized window costs as much as 1280 rows, not 2340.
    int frameHeight = kDefaultFrameHeight;
    static constexpr int kDefaultFrameHeight = 1280;
    bool help = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // one line naming the problem; empty when the command line is good
    bool ok() const { return error.empty(); }
};

// `args` are the arguments after the program name. Both "--seed 7" and "--seed=7" are accepted; a later
// option overrides an earlier one. --help anywhere wins over every other problem.
OptionsResult ParseOptions(std::span<const std::string_view> args);
OptionsResult ParseOptions(int argc, char** argv);

// The options that change the game itself (not where its output goes or what drives it), as command-line
// arguments: a record keeps them so that its replay builds the same game.
std::vector<std::string> GameShapingArgs(const Options& o);

// What the usage text shows as defaults.
struct UsageInfo {
    std::string program;
    std::string defaultPrefs;
    std::string defaultAssets;
};
std::string UsageText(const UsageInfo& info);

}  // namespace engine
