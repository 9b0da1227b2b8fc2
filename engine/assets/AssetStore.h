#pragma once
// Assets by logical path from an assets root: "Maps/Map3" is <root>/Maps/Map3.json, the text asset "Tut" is
// <root>/Tut.txt. Typed records are parsed once and cached. A missing or malformed asset gives one clear
// error naming the file (and the field), and the caller gets nothing instead of a crash.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

class Assets {
  public:
    // Search roots, first match wins (the source assets, then files generated at build time).
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& Roots();
    // The file behind a logical path with the given extension, or nothing.
    static std::optional<std::filesystem::path> Resolve(std::string_view logical, std::string_view ext);
    static bool Exists(std::string_view logical, std::string_view ext = ".json") {
        return Resolve(logical, ext).has_value();
    }
    // The path shown in messages: relative to its root, e.g. "assets/Maps/Map3.json".
    static std::string Display(const std::filesystem::path& file);

    // A file that is not valid JSON is reported the first time only (until ClearCache).
    static std::optional<nlohmann::json> LoadJson(std::string_view logical);
    static std::optional<std::string> LoadText(std::string_view logical);

    // A typed record: `read` fills the record or returns false with a message naming the field.
    template <class T>
    using Reader = std::function<bool(const nlohmann::json&, T&, std::string&)>;
    template <class T>
    static const T* Load(std::string_view logical, const Reader<T>& read) {
        std::string key = Key<T>(logical);
        auto& cache = Cache();
        if (auto it = cache.find(key); it != cache.end()) return static_cast<const T*>(it->second.get());
        std::shared_ptr<void> value = Read(logical, read);
        cache[key] = value;  // failures are remembered too, so a bad asset is reported once
        return static_cast<const T*>(value.get());
    }
    // Reads a typed record's file again (an edit on disk). A good read takes the old record's place for every
    // later Load; the old one stays alive until ClearCache, so whatever still points at it reads on safely. A
    // bad read gives one message naming the file and the field, returns nullptr and leaves the old record in
    // place.
    template <class T>
    static const T* Reload(std::string_view logical, const Reader<T>& read) {
        Unreadable().erase(Resolve(logical, ".json").value_or("").string());
        std::shared_ptr<void> fresh = Read(logical, read);
        if (!fresh) return nullptr;
        auto& slot = Cache()[Key<T>(logical)];
        if (slot) Retired().push_back(std::move(slot));
        slot = fresh;
        return static_cast<const T*>(fresh.get());
    }
    static void ClearCache();
    // Drops what the store remembers of one logical path (its typed records and a reported syntax error), so
    // the next load reads the file again. The records handed out for it are freed: only for assets whose
    // users copy what they read instead of keeping the pointer.
    static void Forget(std::string_view logical);

  private:
    template <class T>
    static std::string Key(std::string_view logical) {
        return std::string(typeid(T).name()) + "|" + std::string(logical);
    }
    template <class T>
    static std::shared_ptr<void> Read(std::string_view logical, const Reader<T>& read) {
        auto j = LoadJson(logical);
        if (!j) return nullptr;
        auto rec = std::make_shared<T>();
        std::string err;
        bool ok = false;
        try {
            ok = read(*j, *rec, err);
        } catch (const nlohmann::json::exception& e) {
            // A reader that used at() or get<>() on a value of the wrong kind: still one message, no crash.
            err = e.what();
        }
        if (ok) return rec;
        Log::Error(Display(*Resolve(logical, ".json")) + ": " + (err.empty() ? "cannot be read" : err));
        return nullptr;
    }
    static std::map<std::string, std::shared_ptr<void>>& Cache();
    static std::vector<std::shared_ptr<void>>& Retired();  // replaced records, alive until ClearCache
    static std::set<std::string>& Unreadable();  // files whose syntax error was reported, until ClearCache
};

}  // namespace engine
