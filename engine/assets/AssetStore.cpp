/*
 * Finds assets by logical path, a name without extension that is tried under each root directory
 * in order, and loads them as JSON or text. LoadJson and LoadText check the path, let Resolve pick
 * the file and read it from disk on each call; a failure gives an empty optional. The roots, the
 * cache, the retired objects and the set of broken files are statics shared by the whole process,
 * and changing the roots empties the other three.
 */
#include "engine/assets/AssetStore.h"

#include <fstream>
#include <sstream>

#include "engine/assets/JsonText.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
std::vector<fs::path>& RootList() {
    static std::vector<fs::path> r{"assets"};
    return r;
}
// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// A leading '/' is refused because joining a root with an absolute path drops the root.
bool SafeLogical(std::string_view logical) {
    // Logical paths come from data files: keep them inside the roots.
    if (logical.empty() || logical.front() == '/') return false;
    // This is a plain text search, so 'a..b' is refused as well as '../b'.
    return logical.find("..") == std::string_view::npos;
}
}  // namespace

void Assets::SetRoots(std::vector<fs::path> roots) {
    RootList() = std::move(roots);
    // Entries made under the old roots may stand for different files under the new ones.
    ClearCache();
}
const std::vector<fs::path>& Assets::Roots() {
    return RootList();
}

std::map<std::string, std::shared_ptr<void>>& Assets::Cache() {
    static std::map<std::string, std::shared_ptr<void>> c;
    return c;
}
std::set<std::string>& Assets::Unreadable() {
    static std::set<std::string> s;
    return s;
}
std::vector<std::shared_ptr<void>>& Assets::Retired() {
    static std::vector<std::shared_ptr<void>> r;
    return r;
}
void Assets::ClearCache() {
    Cache().clear();
    Retired().clear();
    Unreadable().clear();
}

// Cache keys end in '|' and the logical path. The bar belongs to the suffix, so forgetting 'ship'
// drops 'x|ship' but keeps 'x|bigship'.
void Assets::Forget(std::string_view logical) {
    const std::string suffix = "|" + std::string(logical);
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        const std::string& key = it->first;
        // The size test comes first: for a shorter key the unsigned subtraction would wrap around.
        const bool same = key.size() >= suffix.size() &&
                          key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
        it = same ? cache.erase(it) : std::next(it);
    }
    // Lets a file that is still broken be reported again at the next load.
    if (auto file = Resolve(logical, ".json")) Unreadable().erase(file->string());
}

std::optional<fs::path> Assets::Resolve(std::string_view logical, std::string_view ext) {
    if (!SafeLogical(logical)) return std::nullopt;
    // The first root that has the file wins, so earlier roots override later ones.
    for (auto& root : RootList()) {
        fs::path p = root / (std::string(logical) + std::string(ext));
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::string Assets::Display(const fs::path& file) {
    for (auto& root : RootList()) {
        std::error_code ec;
        auto rel = fs::relative(file, root, ec);
        // A relative path that starts with '..' means the file lies outside this root. For root
        // 'game/assets/' the file name part is empty, so the parent's is used, and ui/menu.json
        // below it shows as 'assets/ui/menu.json'.
        if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0)
            return (root.filename().empty() ? root.parent_path().filename() : root.filename()).string() +
                   "/" + rel.string();
    }
    return file.string();
}

std::optional<nlohmann::json> Assets::LoadJson(std::string_view logical) {
    if (!SafeLogical(logical)) {
        Log::Error("asset '" + std::string(logical) + "' refused: a logical path stays inside the assets");
        return std::nullopt;
    }
    auto file = Resolve(logical, ".json");
    if (!file) {
        Log::Error("asset '" + std::string(logical) + "' not found (looked for " + std::string(logical) +
                   ".json under " +
                   (RootList().empty() ? std::string("no root") : RootList().front().string()) + ")");
        return std::nullopt;
    }
    auto text = ReadFile(*file);
    if (!text) {
        Log::Error(Display(*file) + ": cannot be read");
        return std::nullopt;
    }
    nlohmann::json j;
    std::string why;
    // The path stays in Unreadable until Forget or ClearCache removes it; until then further
    // failures return nullopt without a message.
    if (!ParseJsonText(*text, j, why)) {
        // Several readers may take the same designer file; a broken one is reported once.
        if (Unreadable().insert(file->string()).second) Log::Error(Display(*file) + ": " + why);
        return std::nullopt;
    }
    return j;
}

std::optional<std::string> Assets::LoadText(std::string_view logical) {
    if (!SafeLogical(logical)) {
        Log::Error("text asset '" + std::string(logical) +
                   "' refused: a logical path stays inside the assets");
        return std::nullopt;
    }
    auto file = Resolve(logical, ".txt");
    if (!file) {
        Log::Error("text asset '" + std::string(logical) + "' not found (looked for " + std::string(logical) +
                   ".txt)");
        return std::nullopt;
    }
    auto text = ReadFile(*file);
    if (!text) Log::Error(Display(*file) + ": cannot be read");
    return text;
}

}  // namespace engine
