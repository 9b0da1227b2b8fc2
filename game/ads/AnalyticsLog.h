#pragma once
// The analytics logger of this build: one JSON line per event, {"time": ..., "name": ...}, appended to a file
// beside the preferences (prefs.json -> prefs.events.jsonl). Without a preference file (in memory) the events
// are only counted.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "game/ads/AdNetwork.h"

namespace game {

class AnalyticsLog final : public AnalyticsLogger {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit AnalyticsLog(std::filesystem::path file, Clock clock = {});
    void LogEvent(const std::string& name) override;
    const std::filesystem::path& file() const { return file_; }
    int count() const { return count_; }

    // The events file that belongs to a preference file; empty for an empty one.
    static std::filesystem::path BesidePrefs(const std::filesystem::path& prefsFile);
    // "2026-12-24T21:30:05.250Z"
    static std::string FormatTime(std::chrono::system_clock::time_point t);

  private:
    std::filesystem::path file_;
    Clock clock_;
    int count_ = 0;
    bool warned_ = false;
};

}  // namespace game
