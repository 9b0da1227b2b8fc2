#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

fs::path PrefStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // A relative value is to be ignored, as if unset.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / "starflock" / "prefs.json";
}

void PrefStore::Open(fs::path file) {
    path_ = std::move(file);
    values_.clear();
    if (path_.empty()) return;
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    if (!fs::is_regular_file(path_, ec)) {
        // Never moved aside: it is not ours (a folder given by mistake, say).
        Log::Warning(path_.string() + ": not a file; starting from default preferences");
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    if (!in.good() && !in.eof()) {
        Log::Warning(path_.string() + ": cannot be read; starting from default preferences");
        return;
    }
    // The damaged file is moved aside (copied when it cannot be moved) so that the next start does not warn
    // again, and what could be read is written back.
    auto keepAside = [&]() {
        fs::path aside = path_;
        aside += ".damaged";
        fs::rename(path_, aside, ec);
        if (ec) fs::copy_file(path_, aside, fs::copy_options::overwrite_existing, ec);
        return aside.string();
    };
    nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        std::string why = j.is_discarded() ? "damaged (not valid JSON)" : "damaged (not a JSON object)";
        std::string aside = keepAside();
        Log::Warning(path_.string() + ": " + why + "; kept aside as " + aside +
                     ", starting from default preferences");
        return;
    }
    std::string badKeys;
    for (auto& [k, v] : j.items()) {
        // A huge unsigned value would wrap to a small signed one: range-check it as unsigned.
        bool fits = v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX) &&
                    v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
        if (fits)
            values_[k] = static_cast<int32_t>(v.get<int64_t>());
        else
            badKeys += (badKeys.empty() ? "" : ", ") + std::string("'") + k + "'";
    }
    if (!badKeys.empty()) {
        std::string aside = keepAside();
        Log::Warning(path_.string() + ": field " + badKeys +
                     " is not a 32-bit integer and was dropped; kept aside as " + aside);
        if (!values_.empty()) Save();
    }
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t PrefStore::GetInt(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool PrefStore::SetInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    return Save();
}

bool PrefStore::Save() {
    if (path_.empty()) return true;
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump(2) + "\n";
    fs::path tmp = path_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Warning(tmp.string() + ": cannot write preferences (" + std::strerror(errno) + ")");
        return false;
    }
    size_t off = 0;
    bool ok = true;
    while (off < text.size()) {
        ssize_t w = ::write(fd, text.data() + off, text.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(w);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (ok && hook_) ok = hook_(Stage::TempWritten);
    if (ok && hook_) ok = hook_(Stage::BeforeRename);
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Warning(path_.string() + ": preference write failed; the previous file is unchanged");
        return false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::Warning(path_.string() + ": cannot replace preferences (" + std::strerror(errno) + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

PrefStore& Prefs::Store() {
    static PrefStore store;
    return store;
}

void Prefs::Open(const fs::path& file) {
    Store().Open(file);
}
void Prefs::OpenInMemory() {
    Store().Open({});
    Store().SetFaultHook({});
}

}  // namespace engine
