/*
 * Routes each message to the active capture, or else to stderr and the subscribers. All calls
 * share one state object, created on first use. It has no locking, so calls from several threads
 * need outside synchronisation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Sub {
    int id;
    Log::Listener fn;
};
struct LogState {
    std::vector<Sub> subs;
    int nextId = 1;
    bool toStderr = true;
    int depth = 0;  // a listener that logs must not recurse forever
    Log::Capture* capture = nullptr;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

const char* Log::TypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "error";
        case LogType::Assert:
            return "assertion";
        case LogType::Warning:
            return "warning";
        case LogType::Message:
            return "message";
        case LogType::Exception:
            return "exception";
    }
    // Reached only by a value outside the enumerators.
    return "message";
}

void Log::Write(LogType type, std::string_view text, std::string_view stack) {
    auto& s = State();
    // A capture takes the message before the depth check, so nothing reaches stderr or the
    // listeners.
    if (s.capture) {
        s.capture->Keep({std::string(text), std::string(stack), type});
        return;
    }
    if (s.toStderr) {
        std::fprintf(stderr, "[%s] %.*s\n", TypeName(type), static_cast<int>(text.size()), text.data());
    }
    // Deliveries nest at most three deep; a deeper message still went to stderr above.
    if (s.depth > 2) return;
    ++s.depth;
    LogEntry e{std::string(text), std::string(stack), type};
    // Working on a copy also means that a listener removed during delivery may still get this
    // message, and one added hears only later ones.
    auto subs = s.subs;  // a listener may unsubscribe while we deliver
    for (auto& sub : subs) sub.fn(e);
    --s.depth;
}

int Log::Subscribe(Listener listener) {
    auto& s = State();
    s.subs.push_back({s.nextId, std::move(listener)});
    return s.nextId++;
}

void Log::Unsubscribe(int id) {
    auto& subs = State().subs;
    std::erase_if(subs, [id](const Sub& x) { return x.id == id; });
}

// Captures nest like a stack: each remembers the one it displaced and gives messages back to it
// when it ends.
Log::Capture::Capture() : previous_(State().capture) {
    State().capture = this;
}
Log::Capture::~Capture() {
    if (State().capture == this) State().capture = previous_;
}

void Log::SetStderr(bool on) {
    State().toStderr = on;
}
bool Log::StderrEnabled() {
    return State().toStderr;
}

}  // namespace engine
