#include "engine/prefs/PrefStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileWrite.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

using json = nlohmann::json;

// Reads the file's top-level object value by value, without building a tree: a file of millions of keys is
// walked once and costs no more memory than the keys that are kept.
class PrefReader : public nlohmann::json_sax<json> {
  public:
    enum class Shape { Object, NotJson, NotObject };
    Shape shape = Shape::Object;
    std::vector<std::pair<std::string, int64_t>> entries;  // in file order; a repeated key comes again
    std::vector<std::string> badKeys;                      // values that are not 32-bit integers
    std::size_t badCount = 0;
    std::vector<std::string> readAsWhole;  // whole numbers written as real ones, as "'key' text"
    std::size_t readAsWholeCount = 0;
    std::size_t brokeAt = 0;  // where a file that is not valid JSON stops being readable, in bytes
    std::string lastKey;      // the last top-level field reached before that point
    bool keyPending = false;  // its value had not been read yet

    bool null() override { return Bad(); }
    bool boolean(bool) override { return Bad(); }
    bool number_integer(number_integer_t v) override { return Whole(v); }
    bool number_unsigned(number_unsigned_t v) override {
        // A huge unsigned value would wrap to a small signed one.
        return v > static_cast<number_unsigned_t>(INT32_MAX) ? Bad() : Whole(static_cast<int64_t>(v));
    }
    // A whole number written with a fraction or an exponent (3.0, 1e3), as some editors and tools rewrite
    // integers, is that number: the player's coins are not dropped for a ".0".
    bool number_float(number_float_t v, const string_t& text) override {
        if (depth_ != 1 || !std::isfinite(v) || v != std::trunc(v) || v < INT32_MIN || v > INT32_MAX)
            return Bad();
        if (readAsWhole.size() < 5) readAsWhole.push_back("'" + key_ + "' " + text);
        ++readAsWholeCount;
        return Whole(static_cast<int64_t>(v));
    }
    bool string(string_t&) override { return Bad(); }
    bool binary(binary_t&) override { return Bad(); }
    bool start_object(std::size_t) override {
        if (depth_ == 0 && seenTop_) return NotAnObject();
        if (depth_ == 1) Bad();
        seenTop_ = true;
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) return NotAnObject();
        if (depth_ == 1) Bad();
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            key_ = std::move(k);
            lastKey = key_;
            keyPending = true;
        }
        return true;
    }
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
        if (shape == Shape::Object) {
            shape = Shape::NotJson;
            brokeAt = at;
        }
        return false;
    }
    bool Top() const { return seenTop_; }

  private:
    bool Whole(int64_t v) {
        if (depth_ == 0) return NotAnObject();
        if (depth_ != 1) return true;
        keyPending = false;
        if (v < INT32_MIN || v > INT32_MAX) return Bad();
        entries.emplace_back(key_, v);
        return true;
    }
    bool Bad() {
        if (depth_ == 0) return NotAnObject();
        if (depth_ == 1) {
            keyPending = false;
            ++badCount;
            if (badKeys.size() < 5) badKeys.push_back(key_);
        }
        return true;
    }
    bool NotAnObject() {
        shape = Shape::NotObject;
        return false;
    }
    int depth_ = 0;
    bool seenTop_ = false;
    std::string key_;
};

std::string Quoted(const std::vector<std::string>& keys, std::size_t total) {
    std::string s;
    for (const auto& k : keys) s += (s.empty() ? "'" : ", '") + k + "'";
    if (total > keys.size()) s += " and " + std::to_string(total - keys.size()) + " more";
    return s;
}

// "line L, column C" of a byte offset into the text, both counted from 1.
std::string LineAndColumn(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t nl = before.rfind('\n');
    const std::size_t column = nl == std::string_view::npos ? at : at - nl - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(std::max<std::size_t>(column, 1));
}

// Where a file stopped being JSON, and which of its values were read before that point and are kept.
std::string BrokenJson(std::string_view bytes, const PrefReader& r) {
    std::string where = "not valid JSON at " + LineAndColumn(bytes, r.brokeAt);
    if (!r.lastKey.empty()) where += (r.keyPending ? ", in field '" : ", after field '") + r.lastKey + "'";
    if (r.entries.empty()) return "damaged (" + where + "), starting from default preferences";
    std::set<std::string_view> seen;
    std::vector<std::string> kept;
    for (const auto& [key, v] : r.entries)
        if (seen.insert(key).second && kept.size() < 5) kept.push_back(key);
    return "damaged (" + where + "); what was read before it is kept: " + Quoted(kept, seen.size()) +
           ", every other field starts from its default";
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

fs::path PrefStore::DefaultPath(std::string_view folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // A relative value is to be ignored, as if unset.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / folder / "prefs.json";
}

std::string PrefStore::KeepAside(std::string_view bytes, std::string& why) const {
    const std::string prefix = path_.filename().string() + ".damaged-";
    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::vector<fs::path> copies;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) copies.push_back(it->path());
    std::sort(copies.begin(), copies.end());
    // Named before any old copy goes, so that a new name always sorts after every earlier one; several in one
    // second are numbered on from the latest.
    const std::string base = prefix + UtcStamp();
    auto named = [&](int k) {
        char suffix[16] = "";
        if (k > 1) std::snprintf(suffix, sizeof suffix, ".%03d", k);
        return dir / (base + suffix);
    };
    int latest = 0;
    if (!copies.empty()) {
        const std::string last = copies.back().filename().string();
        if (last.rfind(base, 0) == 0)
            latest = last.size() > base.size() ? std::atoi(last.c_str() + base.size() + 1) : 1;
    }
    fs::path aside = named(latest + 1);
    while (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) aside = named(++latest + 1);
    // The first copy shows how the trouble began; the latest ones show how it goes on.
    while (copies.size() >= static_cast<std::size_t>(kMaxDamagedCopies)) {
        fs::remove(copies[1], ec);
        copies.erase(copies.begin() + 1);
    }
    why = ReplaceFile(aside, bytes);
    return why.empty() ? aside.string() : std::string();
}

void PrefStore::Open(fs::path file, PrefSchema schema) {
    path_ = std::move(file);
    values_.clear();
    writable_ = true;
    failing_ = false;
    if (path_.empty()) return;
    const std::string name = path_.string();
    WriteTarget target = ResolveWriteTarget(path_);
    if (!target.error.empty()) {
        // Never read, moved or replaced: it is not ours (a folder given by mistake, a device, a FIFO).
        writable_ = false;
        Log::Warning(target.error + "; preferences start from defaults and are kept in memory only");
        return;
    }
    std::error_code ec;
    if (!fs::exists(target.path, ec)) return;
    const std::uintmax_t size = fs::file_size(target.path, ec);
    std::string bytes;
    bool tooLarge = !ec && size > kMaxFileBytes;
    if (!tooLarge) {
        std::ifstream in(target.path, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        if (!in.good() && !in.eof()) {
            writable_ = false;
            Log::Warning(name +
                         ": cannot be read; preferences start from defaults and are kept in memory only");
            return;
        }
        bytes = std::move(buf).str();
    }

    std::vector<std::string> findings;
    PrefReader reader;
    if (tooLarge) {
        findings.push_back("damaged (larger than " + std::to_string(kMaxFileBytes >> 20) +
                           " MB), starting from default preferences");
    } else {
        json::sax_parse(bytes, &reader);
        if (reader.shape == PrefReader::Shape::Object && !reader.Top())
            reader.shape = PrefReader::Shape::NotJson;  // nothing but white space
        if (reader.shape == PrefReader::Shape::NotJson)
            findings.push_back(BrokenJson(bytes, reader));
        else if (reader.shape == PrefReader::Shape::NotObject)
            findings.push_back("damaged (not a JSON object), starting from default preferences");
    }
    // A file cut short or broken part way keeps the values read before the break: a player's coins and
    // unlocked levels are not thrown away for a missing brace.
    const bool readable = findings.empty() || (reader.shape == PrefReader::Shape::NotJson && !tooLarge);
    if (readable) {
        if (reader.badCount > 0)
            findings.push_back("field " + Quoted(reader.badKeys, reader.badCount) +
                               " is not a 32-bit integer and was dropped");
        if (reader.readAsWholeCount > 0) {
            std::string list;
            for (const auto& w : reader.readAsWhole) list += (list.empty() ? "" : ", ") + w;
            if (reader.readAsWholeCount > reader.readAsWhole.size())
                list +=
                    " and " + std::to_string(reader.readAsWholeCount - reader.readAsWhole.size()) + " more";
            findings.push_back("written as real numbers, read as whole ones: " + list);
        }
        std::vector<std::string> repaired;
        std::size_t repairedCount = 0, unknown = 0, dropped = 0;
        for (auto& [key, v] : reader.entries) {
            int32_t value = static_cast<int32_t>(v);
            auto rule = schema.keys.find(key);
            if (rule == schema.keys.end() && !values_.count(key) && unknown++ >= schema.maxUnknownKeys) {
                ++dropped;
                continue;
            }
            if (rule != schema.keys.end() && (value < rule->second.min || value > rule->second.max)) {
                const PrefRule& r = rule->second;
                const int32_t fixed = r.repairTo ? *r.repairTo : std::clamp(value, r.min, r.max);
                if (++repairedCount <= 5)
                    repaired.push_back("'" + key + "' " + std::to_string(value) + " became " +
                                       std::to_string(fixed));
                value = fixed;
            }
            values_[key] = value;
        }
        if (repairedCount > 0) {
            std::string list;
            for (auto& r : repaired) list += (list.empty() ? "" : ", ") + r;
            if (repairedCount > repaired.size())
                list += " and " + std::to_string(repairedCount - repaired.size()) + " more";
            findings.push_back("out of range: " + list);
        }
        if (dropped > 0)
            findings.push_back(std::to_string(dropped) + " unknown keys beyond the first " +
                               std::to_string(schema.maxUnknownKeys) + " were dropped");
    }
    if (findings.empty()) return;

    std::string message = name + ": ";
    for (std::size_t i = 0; i < findings.size(); ++i) message += (i ? "; " : "") + findings[i];
    std::string why;
    std::string aside = tooLarge ? std::string() : KeepAside(bytes, why);
    if (tooLarge) {
        std::error_code rec;
        fs::path moved = path_;
        moved += ".damaged-" + UtcStamp();
        fs::rename(target.path, moved, rec);
        if (rec) why = name + ": cannot be moved aside (" + rec.message() + ")";
        aside = rec ? std::string() : moved.string();
    }
    if (aside.empty()) {
        // Nothing is written over a file that could not be kept: the player may still recover it.
        writable_ = false;
        Log::Warning(message + "; it could not be kept aside (" + why +
                     "), so it is left as it is and preferences are kept in memory only");
        return;
    }
    Log::Warning(message + "; kept aside as " + aside);
    Save();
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
    if (!writable_) return false;
    WriteTarget target = ResolveWriteTarget(path_);
    if (!target.error.empty()) {
        // Something that is not ours took the file's place while we ran: said once, never written over.
        writable_ = false;
        Log::Warning(target.error + "; preferences are kept in memory only from now on");
        return false;
    }
    json j = json::object();
    for (auto& [k, v] : values_) j[k] = v;
    const std::string text = j.dump(2) + "\n";
    std::string why = ReplaceFile(
        path_, text, [this] { return !hook_ || (hook_(Stage::TempWritten) && hook_(Stage::BeforeRename)); });
    if (!why.empty()) {
        // A file that cannot be written fails every write the same way: said once, until one succeeds.
        if (!failing_)
            Log::Warning(why +
                         "; preference write failed, the previous file is unchanged (later writes are "
                         "tried again, and told only after one has succeeded)");
        failing_ = true;
        return false;
    }
    failing_ = false;
    return true;
}

PrefStore& Prefs::Store() {
    static PrefStore store;
    return store;
}

void Prefs::Open(const fs::path& file, PrefSchema schema) {
    Store().Open(file, std::move(schema));
}
void Prefs::OpenInMemory() {
    Store().Open({});
    Store().SetFaultHook({});
}

}  // namespace engine
