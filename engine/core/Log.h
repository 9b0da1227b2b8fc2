#pragma once
// The engine log: every message goes to the subscribers (the on-screen overlay, tests) and to stderr.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogType { Error, Assert, Warning, Message, Exception };

struct LogEntry {
    std::string condition;   // the message text
    std::string stackTrace;  // may be empty
    LogType type = LogType::Message;
};

class Log {
  public:
    using Listener = std::function<void(const LogEntry&)>;

    static void Write(LogType type, std::string_view text, std::string_view stack = {});
    static void Error(std::string_view text) { Write(LogType::Error, text); }
    static void Warning(std::string_view text) { Write(LogType::Warning, text); }
    static void Message(std::string_view text) { Write(LogType::Message, text); }
    static void Assertion(std::string_view text) { Write(LogType::Assert, text); }
    static void Exception(std::string_view text) { Write(LogType::Exception, text); }

    // Returns an id for Unsubscribe.
    static int Subscribe(Listener listener);
    static void Unsubscribe(int id);

    // stderr output can be turned down (tests, benchmarks); subscribers still get everything.
    static void SetStderr(bool on);
    static bool StderrEnabled();
    static const char* TypeName(LogType type);

    // While one lives, every message is kept in it instead of going to stderr and the subscribers: for work
    // whose messages are looked at before anyone sees them (a dry run). The newest capture takes them.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<LogEntry>& entries() const { return entries_; }

      private:
        friend class Log;
        void Keep(LogEntry e) { entries_.push_back(std::move(e)); }
        std::vector<LogEntry> entries_;
        Capture* previous_ = nullptr;
    };
};

}  // namespace engine
