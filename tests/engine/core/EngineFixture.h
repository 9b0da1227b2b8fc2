#pragma once
// A fresh engine world for every test.
//
//   class MyTest : public engine::test::EngineFixture {};
//   TEST_F(MyTest, Something) {
//       Node& n = Root("Ship");           // a root of this test's scene
//       n.AddComponent<MyComponent>();    // created and activated at once: the node is active
//       Frames(60);                       // one second of 1/60 s frames through FrameLoop::RunFrame
//   }
//
// Before the test: every engine service is reset (timers, sequences, tweens, per-frame events, the clock and
// time scale, the physics accumulator), a new Scene becomes Scene::Current, the random generator is seeded
// with 1, the preference store keeps values in memory only, and the log stays off stderr (subscribers still
// see everything). After the test (TearDown): the scene is destroyed with its destroy callbacks, the services
// are reset again, the asset roots and the stderr setting are put back.
//
// The scene goes away in TearDown, after the test body has returned. Callbacks that run then (OnDeactivate,
// OnDestroy) must not touch locals of the test body: keep what they write in members of your fixture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/FrameLoop.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resets.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefStore.h"

namespace engine::test {

// Collects every log entry written while it lives.
class LogCapture {
  public:
    LogCapture() : id_(Log::Subscribe([this](const LogEntry& e) { entries.push_back(e); })) {}
    ~LogCapture() { Log::Unsubscribe(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(LogType type) const {
        int n = 0;
        for (auto& e : entries) n += e.type == type;
        return n;
    }
    int Errors() const { return Count(LogType::Error); }
    int Warnings() const { return Count(LogType::Warning); }
    // The text of all entries, one a line, for failure messages and substring checks.
    std::string Text() const {
        std::string all;
        for (auto& e : entries) all += e.condition + "\n";
        return all;
    }
    bool Contains(std::string_view part) const { return Text().find(part) != std::string::npos; }
    // The texts of the entries of one type, of those that contain `part` when it is given.
    std::vector<std::string> Lines(LogType type, std::string_view part = {}) const {
        std::vector<std::string> lines;
        for (auto& e : entries)
            if (e.type == type && e.condition.find(part) != std::string::npos) lines.push_back(e.condition);
        return lines;
    }
    void Clear() { entries.clear(); }

    std::vector<LogEntry> entries;

  private:
    int id_;
};

// A directory of its own under the system's temp directory, removed with its content at the end.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("starflock-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to `relative` under the directory (making folders as needed) and returns the full path.
    std::filesystem::path Write(const std::string& relative, std::string_view text) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

// Counts live sequence bodies: a local of this kind dies when the coroutine frame is freed.
struct Sentinel {
    explicit Sentinel(int& n) : n_(n) { ++n_; }
    ~Sentinel() { --n_; }
    Sentinel(const Sentinel&) = delete;
    int& n_;
};

class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() : savedRoots_(Assets::Roots()), savedStderr_(Log::StderrEnabled()) {
        Resets::All();
        scene_ = std::make_unique<Scene>();
        Random::Seed(1);
        Prefs::OpenInMemory();
        Log::SetStderr(false);
    }
    ~EngineFixture() override { Restore(); }
    void TearDown() override { Restore(); }

    Scene& scene() { return *scene_; }
    Node& Root(std::string name = "Root") { return scene_->CreateRoot(std::move(name)); }

    // Whole frames of the frame loop, 1/60 s each unless told otherwise.
    static void Frame(float dt = FrameLoop::kHeadlessStep) { FrameLoop::RunFrame(dt); }
    static void Frames(int n, float dt = FrameLoop::kHeadlessStep) { FrameLoop::RunFrames(n, dt); }

  private:
    void Restore() {
        if (restored_) return;
        restored_ = true;
        scene_.reset();
        Resets::All();
        Prefs::OpenInMemory();
        Assets::SetRoots(savedRoots_);
        Log::SetStderr(savedStderr_);
    }

    std::unique_ptr<Scene> scene_;
    std::vector<std::filesystem::path> savedRoots_;
    bool savedStderr_;
    bool restored_ = false;
};

}  // namespace engine::test
