#pragma once
// The preference store: integers by key in a small JSON file. Every write goes to disk at once and atomically
// (temporary file, flush, rename over the old one), so a crash never leaves a half-written file behind; only
// a regular file (or one a symbolic link names) is ever replaced.
//
// What a load finds wrong is repaired in memory (a file that stops being JSON part way keeps the values read
// before the break), the file as it was is kept aside as a time-stamped "<file>.damaged-<UTC time>" copy
// (the first few are kept, never overwritten), one warning names the file and the fields, and the repaired
// values are written back so that the next start is quiet.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the application knows of a key: its range, and what an out-of-range stored value becomes (clamped
// into the range unless `repairTo` says otherwise).
struct PrefRule {
    int32_t min = INT32_MIN;
    int32_t max = INT32_MAX;
    std::optional<int32_t> repairTo;
};

struct PrefSchema {
    std::map<std::string, PrefRule, std::less<>> keys;
    // Keys the schema does not name are kept, up to this many (a damaged or hostile file may hold millions).
    std::size_t maxUnknownKeys = 64;
};

class PrefStore {
  public:
    // Stages of a write, for fault-injection tests: returning false from the hook aborts the write there.
    enum class Stage { TempWritten, BeforeRename };
    using FaultHook = std::function<bool(Stage)>;

    // Damaged copies kept beside the file; when there are this many, the oldest but the first one goes.
    static constexpr int kMaxDamagedCopies = 5;
    // A file larger than this is not read (and is kept aside as damaged).
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    PrefStore() = default;
    explicit PrefStore(std::filesystem::path file, PrefSchema schema = {}) {
        Open(std::move(file), std::move(schema));
    }

    // Reads the file (see the top of this header for what happens to a damaged one). When the path holds
    // something that is not a regular file, one warning says so and the store keeps its values in memory.
    void Open(std::filesystem::path file, PrefSchema schema = {});
    const std::filesystem::path& path() const { return path_; }

    bool HasKey(std::string_view key) const;
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    // Returns false when the write to disk failed (the value is kept in memory all the same).
    bool SetInt(std::string_view key, int32_t value);
    const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

    void SetFaultHook(FaultHook h) { hook_ = std::move(h); }

    // The default location of an application's file: $XDG_DATA_HOME/<folder>/prefs.json, else
    // ~/.local/share/<folder>/prefs.json.
    static std::filesystem::path DefaultPath(std::string_view folder);

  private:
    bool Save();
    // Copies the file's bytes as read to a new "<file>.damaged-<stamp>"; returns its name, empty on failure
    // (with `why` set).
    std::string KeepAside(std::string_view bytes, std::string& why) const;
    std::filesystem::path path_;
    std::map<std::string, int32_t, std::less<>> values_;
    FaultHook hook_;
    bool writable_ = true;  // false once the path was refused: warned about once, not written again
    bool failing_ = false;  // the last write failed: the next failures are tried again but not told again
};

// The store the game uses.
class Prefs {
  public:
    static PrefStore& Store();
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static int32_t GetInt(std::string_view key, int32_t def = 0) { return Store().GetInt(key, def); }
    static void SetInt(std::string_view key, int32_t v) { Store().SetInt(key, v); }
    // Points the game's store at a file (start-up, tests). An empty path keeps values in memory only.
    static void Open(const std::filesystem::path& file, PrefSchema schema = {});
    static void OpenInMemory();
};

}  // namespace engine
