/*
 * Carries a run from the command line to the exit status. AppMain settles the options first, so
 * that a bad option, replay or script line is refused before the preferences or a window are
 * opened. Preferences, backend, random seed and services then come up in that order, and the first
 * scene is built last because it may use them all. Frames come from Runner::Step, called by a
 * plain loop or by a Driver, which takes its time step from the backend or from a replay. The
 * options and the quit flag sit in one process-wide state, through which the game can end the run
 * from inside a frame.
 */
#include "engine/app/App.h"

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "engine/app/Driver.h"
#include "engine/app/Dump.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/HeadlessBackend.h"
#include "engine/app/Replay.h"
#include "engine/app/Script.h"
#include "engine/app/SdlBackend.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct AppState {
    Options options;
    bool quit = false;
};
// Built on first use rather than as a plain global, so other static initialisers can ask for the
// options or the quit flag before main and find the defaults.
AppState& St() {
    static AppState s;
    return s;
}
// A quit asked for by the game lasts until the next fresh run or test.
const bool quitJoined = Resets::Join([] { St().quit = false; });

// Also returned when a replay cannot be loaded or its recorded arguments do not parse.
constexpr int kBadUsage = 2;

// Keeps only the last part of the path, so "build/shooter" gives "shooter". A caller may pass no
// arguments or an empty first one; the configured name stands in then.
std::string ProgramName(int argc, char** argv, const AppConfig& config) {
    if (argc < 1 || !argv[0] || !*argv[0]) return config.programName;
    return fs::path(argv[0]).filename().string();
}

// Enough frames for a first scene to load the next one and show its first screen.
constexpr int kFramesBeforeFirstPicture = 4;

// The frames of a run, counted in real game seconds, ending at quit or at --seconds.
class Runner final : public FrameRunner {
  public:
    // The dump hook and the autopilot are held by reference into `config`, which must therefore
    // outlive the runner. `replay` and `recorder` may be null and are not owned.
    Runner(Backend& backend, std::optional<double> limit, const AppConfig& config, const Replay* replay,
           Recorder* recorder)
        : backend_(backend),
          limit_(limit),
          hook_(config.dump),
          autopilot_(config.autopilot),
          replay_(replay),
          recorder_(recorder) {}

    // The checks run before the frame, so a run may pass its limit by part of a frame: with
    // --seconds 5, a clock at 4.99 still runs one more. Once stopped, it stays stopped and keeps
    // its first reason.
    bool Step() override {
        if (stopped_) return false;
        // The small tolerance absorbs rounding in the summed steps: with a limit of 5, a clock at
        // 4.9999995 counts as there and does not cost an extra frame.
        if (limit_ && real_ >= *limit_ - 1e-6) return Stop("--seconds " + Number(*limit_) + " reached");
        // `frames_` is the index of the coming frame, so a replay of 300 frames plays 0 to 299 and
        // ends on the call after that.
        if (replay_ && frames_ >= replay_->frames()) return Stop("the replay ended");
        if (!backend_.PollEvents() || App::QuitRequested())
            return Stop(backend_.headless() ? "the run was stopped" : "the window was closed");
        float dt = backend_.NextFrameDelta();
        if (replay_) dt = replay_->Apply(frames_);  // the recorded clock, whatever this one says
        // Must come after the events are polled and before the frame runs and `frames_` goes up:
        // the input and its time step are then filed under the same index that Replay::Apply is
        // given on playback.
        if (recorder_) recorder_->EndOfInput(frames_, dt);
        FrameLoop::RunFrame(dt);
        ++frames_;
        real_ += dt;
        // The frame has been run, so the result is still true and Stop's false is dropped. The
        // next call returns false with this reason.
        if (App::QuitRequested()) Stop("the game asked to quit");
        return true;
    }
    double RealSeconds() const override { return real_; }
    int64_t Frames() const { return frames_; }
    nlohmann::json State() override { return BuildDump(hook_); }
    nlohmann::json StateOf(std::string_view key) override { return BuildDump(hook_, key); }
    std::string Screenshot(const fs::path& file) override {
        if (Renderer::SaveScreenshot(file.string())) return {};
        return "the screenshot " + file.string() + " could not be written (the log above says why)";
    }
    std::string StopReason() const override { return reason_; }
    std::string Autopilot(bool on) override {
        // Without a hook the base class answers, and its text makes a script's `bot` line fail.
        if (!autopilot_) return FrameRunner::Autopilot(on);
        autopilot_(on);
        return {};
    }

  private:
    bool Stop(std::string why) {
        stopped_ = true;
        reason_ = std::move(why);
        return false;
    }
    // Stream formatting drops trailing zeros, so a limit of 5 reads "5" where std::to_string would
    // give "5.000000".
    static std::string Number(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    Backend& backend_;
    std::optional<double> limit_;
    const DumpHook& hook_;
    const std::function<void(bool)>& autopilot_;
    const Replay* replay_;
    Recorder* recorder_;
    int64_t frames_ = 0;
    double real_ = 0;
    bool stopped_ = false;
    std::string reason_;
};

// Reads and checks the script before anything starts; false after printing every bad line.
bool LoadScript(const fs::path& file, Script& out) {
    std::string text;
    if (std::string why = ReadScriptFile(file, text); !why.empty()) {
        std::cerr << why << "\n";
        return false;
    }
    // Parsing goes on past a bad line and collects the errors, so one attempt shows them all.
    // `out` may be partly filled when this returns false and must not be run.
    auto errors = ParseScript(text, file.string(), out);
    for (auto& e : errors) std::cerr << e.message << "\n";
    if (!errors.empty())
        std::cerr << file.string() << ": not run, " << errors.size()
                  << (errors.size() == 1 ? " line needs" : " lines need") << " fixing\n";
    return errors.empty();
}

// The window's size between runs, in the preferences.
constexpr const char* kWindowWidthKey = "windowWidth";
constexpr const char* kWindowHeightKey = "windowHeight";

// Each side is judged alone: a saved 800 by 50 keeps the 800 and takes the fallback for the 50.
// The limits 90 and 16384 themselves are accepted.
int SavedWindowSide(const char* key, int fallback) {
    int v = Prefs::GetInt(key, fallback);
    // A damaged or odd value must not open an unusable window.
    return v >= 90 && v <= 16384 ? v : fallback;
}

// Mixes the ticks of two clocks, so the value is not repeatable by itself. AppMain logs it, which
// is what lets a player's run be repeated.
uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

const Options& App::options() {
    return St().options;
}
void App::RequestQuit() {
    St().quit = true;
}
bool App::QuitRequested() {
    return St().quit;
}

int AppMain(int argc, char** argv, const AppConfig& config) {
    const std::string program = ProgramName(argc, argv, config);
    // Worked out before parsing because the usage text names this path.
    const fs::path defaultPrefs =
        PrefStore::DefaultPath(config.prefsFolder.empty() ? config.programName : config.prefsFolder);
    UsageInfo usage{program, defaultPrefs.string(), config.assetsDir.string()};
    OptionsResult parsed = ParseOptions(argc, argv);
    // Tested before the parse errors, so asking for help prints the usage and returns 0 even when
    // another option was bad.
    if (parsed.options.help) {
        std::cout << UsageText(usage);
        return 0;
    }
    if (!parsed.ok()) {
        std::cerr << UsageText(usage) << "\n" << program << ": " << parsed.error << "\n";
        return kBadUsage;
    }
    // `opt` refers to St().options itself, not to `parsed`. When a replay assigns the merged
    // options further down, every later use of `opt` sees them.
    const Options& opt = St().options = parsed.options;
    St().quit = false;

    // A replay builds the game the record describes; only where its output goes comes from this command line.
    std::optional<Replay> replay;
    if (!opt.replay.empty()) {
        std::string why;
        replay = Replay::Load(opt.replay, why);
        if (!replay) {
            std::cerr << program << ": --replay: " << why << "\n";
            return kBadUsage;
        }
        // These views borrow the strings in the replay's header, which stays alive until AppMain
        // returns.
        std::vector<std::string_view> recordedArgs(replay->header().args.begin(),
                                                   replay->header().args.end());
        OptionsResult recorded = ParseOptions(std::span<const std::string_view>(recordedArgs));
        if (!recorded.ok()) {
            std::cerr << program << ": --replay: " << opt.replay.string() << ": args: " << recorded.error
                      << "\n";
            return kBadUsage;
        }
        if (!replay->finished())
            Log::Warning(opt.replay.string() + ": the recorded run did not end cleanly; playing the " +
                         std::to_string(replay->frames()) + " frames it holds");
        // Starts from the recorded options and overwrites only the fields listed. Anything else
        // given on this command line, such as --script, gives way to what was recorded. It is
        // built as a separate copy because `opt` is still being read from the state it will
        // replace.
        Options merged = recorded.options;
        merged.headless = opt.headless;
        merged.seconds = opt.seconds;
        merged.screenshot = opt.screenshot;
        merged.dump = opt.dump;
        merged.assets = opt.assets;
        merged.replay = opt.replay;
        // How the picture is shown is this run's choice; it does not change the game.
        merged.fullscreen = opt.fullscreen;
        merged.softwareRender = opt.softwareRender;
        merged.frameHeight = opt.frameHeight;
        // The recorded seed takes the place of any given now, since the same input on different
        // random numbers would play a different game.
        merged.seed = replay->header().seed;
        St().options = merged;
    }

    Script script;
    if (!opt.script.empty() && !LoadScript(opt.script, script)) return kBadUsage;
    if (!Scene::IsRegistered(config.firstScene)) {
        std::cerr << program << ": no scene named '" << config.firstScene << "' is registered\n";
        return 1;
    }

    // These preferences live in memory, which is also why the window size is not saved after a
    // replay.
    if (replay) {
        // A replay starts from the recorded preferences and never touches the player's file.
        Prefs::OpenInMemory();
        for (auto& [key, value] : replay->header().prefs) Prefs::SetInt(key, value);
    } else {
        Prefs::Open(opt.prefs.empty() ? defaultPrefs : opt.prefs, config.prefSchema);
    }

    // The window, when there is somewhere to show it, at the size the player last left it.
    std::unique_ptr<SdlBackend> window;
    if (!opt.headless) {
        std::string why;
        WindowSettings ws{config.windowTitle.empty() ? program : config.windowTitle};
        ws.fullscreen = opt.fullscreen;
        ws.width = SavedWindowSide(kWindowWidthKey, ws.width);
        ws.height = SavedWindowSide(kWindowHeightKey, ws.height);
        window = SdlBackend::Open(ws, why);
        if (!window) Log::Message("no window: " + why + "; running headless");
    }
    std::unique_ptr<Backend> headless;
    // Reached with --headless and also when the window failed to open. Later choices therefore ask
    // backend.headless() instead of opt.headless, which would miss the second case.
    if (!window) headless = std::make_unique<HeadlessBackend>();
    Backend& backend = window ? static_cast<Backend&>(*window) : *headless;

    // A given seed wins, and a replay has always set one. Otherwise a headless run uses 1, so that
    // repeated scripted runs draw the same numbers, and a windowed run differs each time.
    uint64_t seed = opt.seed ? *opt.seed : backend.headless() ? 1 : ClockSeed();
    if (!opt.seed && !backend.headless())
        Log::Message("random seed " + std::to_string(seed) + " (replay with --seed)");
    Random::Seed(seed);
    // Also clears the quit flag, so a quit asked for before this point does not end the run.
    Resets::All();

    // The replay supplies the input; a key or touch from the player mixed into it would make the
    // game drift from the recording.
    if (replay) Input::SetLiveInputBlocked(true);
    std::vector<fs::path> roots{opt.assets.empty() ? config.assetsDir : opt.assets};
    // --assets replaces only the first root. The extra roots still follow it, in their configured
    // order.
    roots.insert(roots.end(), config.extraAssetRoots.begin(), config.extraAssetRoots.end());
    Assets::SetRoots(roots);
    Platform::SetPackageId(config.packageId);
    Platform::SetEditor(opt.editor);
    Platform::SetDevelopmentBuild(opt.dev);
    Platform::SetHeadless(backend.headless());

    if (backend.headless()) {
        Audio::SetSilent(true);
        // The offscreen picture's size, so scripted touches land where a screenshot shows them.
        Camera::SetScreenSize(540, 960);
        Renderer::SetOffscreenSize(540, 960);  // drawn only when a screenshot is asked for
    } else {
        Audio::SetSilent(false);
        Audio::OpenDevice();
        if (!RenderBackend::AttachWindow(
                window->window(),
                WindowOptions{
                    .vsync = true, .maxFrameHeight = opt.frameHeight, .forceSoftware = opt.softwareRender}))
            Log::Warning("the window shows nothing: it cannot be drawn to");
    }

    // Has to come before the recorder's header is filled, which copies the preferences as they
    // stand. Start-up pref lines are thus part of the recorded starting point, and Driver::Run
    // notes only the later ones.
    Driver::ApplyStartPrefs(script);
    std::unique_ptr<Recorder> recorder;
    if (!opt.record.empty()) {
        ReplayHeader header{program, seed, GameShapingArgs(opt), {}};
        for (auto& [key, value] : Prefs::Store().values()) header.prefs[key] = value;
        std::string why;
        recorder = Recorder::Open(opt.record, header, why);
        if (!recorder) {
            std::cerr << program << ": --record: " << why << "\n";
            return 1;
        }
    }
    if (config.configure) config.configure(opt);

    InputSystem input;
    RenderSystem render;
    int status = 0;
    {
        PhysicsSystem physics;  // leaves the frame loop when it goes
        FrameSystems::Add(physics);
        FrameSystems::Add(input);
        FrameSystems::Add(render);
        auto scene = std::make_unique<Scene>();
        scene->LoadNow(config.firstScene);

        // Declared after the scene and the systems, so it is destroyed before them at the end of
        // the block.
        Runner runner(backend, opt.seconds, config, replay ? &*replay : nullptr, recorder.get());
        if (!opt.script.empty()) {
            Driver driver(script, runner, std::cerr);
            status = driver.Run();
        } else {
            if (backend.headless() && !opt.seconds && !replay)
                Log::Message("headless without --seconds or --script: running until stopped (Ctrl-C)");
            // Step does all the work and the body stays empty; the loop ends on the first false.
            while (runner.Step()) {
            }
        }
        if (window) Log::Message(window->FrameTimeSummary());

        if (recorder) {
            // Closed before the extra screenshot frames below can run, so the recording ends with
            // the frames the runner counted.
            if (std::string why; !recorder->Close(runner.Frames(), why)) {
                std::cerr << program << ": --record: " << why << "\n";
                // A status already set by a failed script is kept; an output problem only turns
                // success into 1.
                status = status ? status : 1;
            }
        }
        // Those extra frames go straight to FrameLoop and leave the runner's frame count and clock
        // at zero.
        if (!opt.screenshot.empty()) {
            // A run that ended before its first frame (--seconds 0) has built nothing to draw yet: its first
            // frames run with no time passing, so the picture shows the first screen.
            if (runner.Frames() == 0)
                for (int i = 0; i < kFramesBeforeFirstPicture; ++i) FrameLoop::RunFrame(0);
            if (std::string why = runner.Screenshot(opt.screenshot); !why.empty()) {
                std::cerr << program << ": " << why << "\n";
                status = status ? status : 1;
            }
        }
        // Taken after the screenshot, so when a run of no frames asks for both, the dump describes
        // the same first screen as the picture.
        if (!opt.dump.empty()) {
            if (std::string why = WriteTextFile(opt.dump, FormatDump(runner.State())); !why.empty()) {
                std::cerr << program << ": --dump: " << why << "\n";
                status = status ? status : 1;
            }
        }

        // Down in the reverse order: the scene with its destroy callbacks first, while every service still
        // works.
        scene.reset();
        FrameSystems::Remove(render);
        FrameSystems::Remove(input);
    }
    recorder.reset();
    if (window && !opt.fullscreen && !replay) {
        // Written once at the end: every resize step would be a disk write.
        auto [w, h] = window->WindowedSize();
        // No window has a side of -1, so a size never saved before is always written, while an
        // unchanged one costs no write.
        if (w != Prefs::GetInt(kWindowWidthKey, -1)) Prefs::SetInt(kWindowWidthKey, w);
        if (h != Prefs::GetInt(kWindowHeightKey, -1)) Prefs::SetInt(kWindowHeightKey, h);
    }
    Resets::All();
    Renderer::Shutdown();
    // The renderer was attached to this window, so it lets go before the window is destroyed
    // below.
    RenderBackend::DetachWindow();
    Audio::CloseDevice();
    window.reset();
    headless.reset();
    SDL_Quit();
    return status;
}

}  // namespace engine
