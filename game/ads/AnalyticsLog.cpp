/*
 * Counts analytics events and, when a file is set, appends each as a line of JSON stamped with the
 * clock's time in UTC. The file is opened anew for every event, and an event that cannot be
 * written is still counted.
 */
#include "game/ads/AnalyticsLog.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {

AnalyticsLog::AnalyticsLog(std::filesystem::path file, Clock clock)
    : file_(std::move(file)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::filesystem::path AnalyticsLog::BesidePrefs(const std::filesystem::path& prefsFile) {
    if (prefsFile.empty()) return {};
    std::filesystem::path events = prefsFile;
    events.replace_filename(prefsFile.stem().string() + ".events.jsonl");
    return events;
}

std::string AnalyticsLog::FormatTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    // Rounds down, also before 1970: -1 ms gives second -1 here and 999 ms below, so it prints as
    // 23:59:59.999 on the day before the epoch.
    const std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(((ms % 1000) + 1000) % 1000));
    return buf;
}

void AnalyticsLog::LogEvent(const std::string& name) {
    ++count_;
    if (file_.empty()) return;
    nlohmann::json line = {{"time", FormatTime(clock_())}, {"name", name}};
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    // The replace handler swaps invalid UTF-8 for U+FFFD, where the default would throw; -1 keeps
    // the object on one line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out.flush();
    // Analytics never stop the game; one warning says where they could not go.
    if (!out && !warned_) {
        warned_ = true;
        engine::Log::Warning("analytics: cannot append to " + file_.string() + "; events are not kept");
    }
}

}  // namespace game
