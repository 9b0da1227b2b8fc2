// Platform queries and links. A link is handed to the desktop's opener as one argument of its own, never
// through a shell, and only when it is a web address: the store and developer links come from data files.
#include "engine/platform/Platform.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct PlatformState {
    bool editor = false;
    bool development = false;
    bool headless = false;
    std::string packageId;  // the application sets its own
    std::string lastURL;
    bool focused = true;
    int nextListener = 1;
    std::vector<std::pair<int, std::function<void(bool)>>> focusListeners;
};

PlatformState& P() {
    static PlatformState s;
    return s;
}

bool IsWebAddress(std::string_view url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool scheme = lower.starts_with("http://") || lower.starts_with("https://");
    if (!scheme) return false;
    // Control characters have no place in a link and could confuse the opener's own argument handling.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// The opener program on PATH, or empty.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Starts `argv[0]` detached: the child forks the opener and exits at once, so nothing is left to reap.
bool Launch(const std::string& program, const std::string& arg) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Platform::IsEditor() {
    return P().editor;
}
void Platform::SetEditor(bool on) {
    P().editor = on;
}
bool Platform::IsMobile() {
    return false;
}

bool Platform::HasGpuDevice(const std::filesystem::path& devRoot) {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    if (std::filesystem::exists(devRoot / "nvidia0", ec)) return true;
    for (auto it = std::filesystem::directory_iterator(devRoot / "dri", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        return true;
    return false;
#else
    (void)devRoot;
    return true;
#endif
}

bool Platform::IsDevelopmentBuild() {
    return P().development;
}
void Platform::SetDevelopmentBuild(bool on) {
    P().development = on;
}

bool Platform::IsHeadless() {
    return P().headless;
}
void Platform::SetHeadless(bool on) {
    P().headless = on;
}
std::string Platform::PackageId() {
    return P().packageId;
}
void Platform::SetPackageId(std::string id) {
    P().packageId = std::move(id);
}

void Platform::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("open URL refused (only http and https links open): " + std::string(url));
        return;
    }
    std::string u(url);
    P().lastURL = u;
    if (P().headless) {
        Log::Message("open URL: " + u);
        return;
    }
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty() || !Launch(opener, u)) Log::Message("open URL: " + u);
}

void Platform::Share(std::string_view title, std::string_view /*mime*/, std::string_view text) {
    Log::Message("share: " + std::string(title) + ": " + std::string(text));
}

std::string Platform::LastOpenedURL() {
    return P().lastURL;
}

bool Platform::HasFocus() {
    return P().focused;
}

void Platform::SetFocus(bool focused) {
    auto& p = P();
    if (p.focused == focused) return;
    p.focused = focused;
    // A copy: a listener may unsubscribe (or subscribe another) while it is told.
    auto listeners = p.focusListeners;
    for (auto& [id, fn] : listeners) fn(focused);
}

int Platform::SubscribeFocus(std::function<void(bool focused)> listener) {
    auto& p = P();
    p.focusListeners.emplace_back(p.nextListener, std::move(listener));
    return p.nextListener++;
}

void Platform::UnsubscribeFocus(int id) {
    std::erase_if(P().focusListeners, [id](auto& l) { return l.first == id; });
}

void Platform::Reset() {
    P() = PlatformState{};
}

}  // namespace engine
