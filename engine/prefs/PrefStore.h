#pragma once
// The preference store: integers by key in a small JSON file. Every write goes to disk at once and atomically
// (temporary file, flush, rename over the old one), so a crash never leaves a half-written file behind.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
  public:
    // Stages of a write, for fault-injection tests: returning false from the hook aborts the write there.
    enum class Stage { TempWritten, BeforeRename };
    using FaultHook = std::function<bool(Stage)>;

    PrefStore() = default;
    explicit PrefStore(std::filesystem::path file) { Open(std::move(file)); }

    // Reads the file; a damaged file is kept aside as "<file>.damaged" with one warning, and the store starts
    // from defaults (or keeps the readable entries when only some values are bad).
    void Open(std::filesystem::path file);
    const std::filesystem::path& path() const { return path_; }

    bool HasKey(std::string_view key) const;
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    // Returns false when the write to disk failed (the value is kept in memory all the same).
    bool SetInt(std::string_view key, int32_t value);
    const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

    void SetFaultHook(FaultHook h) { hook_ = std::move(h); }

    // The default location: $XDG_DATA_HOME/starflock/prefs.json, else ~/.local/share/starflock/prefs.json.
    static std::filesystem::path DefaultPath();

  private:
    bool Save();
    std::filesystem::path path_;
    std::map<std::string, int32_t, std::less<>> values_;
    FaultHook hook_;
};

// The store the game uses.
class Prefs {
  public:
    static PrefStore& Store();
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static int32_t GetInt(std::string_view key, int32_t def = 0) { return Store().GetInt(key, def); }
    static void SetInt(std::string_view key, int32_t v) { Store().SetInt(key, v); }
    // Points the game's store at a file (start-up, tests). An empty path keeps values in memory only.
    static void Open(const std::filesystem::path& file);
    static void OpenInMemory();
};

}  // namespace engine
