#pragma once
// Notices assets edited on disk while the game runs (development runs reload them). It looks at the
// modification time and size of each watched file a few times a second; a file that appears, vanishes,
// moves to another root or is rewritten counts as changed. Polling keeps it portable and needs no thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetWatcher {
  public:
    static constexpr float kInterval = 0.25f;  // seconds between looks

    // Starts watching a logical path (as the asset store resolves it); watching it again changes nothing.
    void Watch(std::string_view logical, std::string_view ext = ".json");
    bool Watching(std::string_view logical) const { return files_.count(std::string(logical)) > 0; }
    // Looks at every watched file now: the logical paths changed since the last look, in path order.
    std::vector<std::string> Poll();
    // Looks once `dt` seconds have added up to kInterval; otherwise reports nothing.
    std::vector<std::string> Tick(float dt);

  private:
    struct Stamp {
        std::optional<std::filesystem::path> file;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::string ext;
        Stamp stamp;
    };
    static Stamp Look(std::string_view logical, std::string_view ext);

    std::map<std::string, Entry, std::less<>> files_;
    float sinceLook_ = 0;
};

}  // namespace engine
