#pragma once
// Small readers shared by the level and path assets. Each one checks the JSON type of one value and, on a
// mismatch, writes an error that starts with the full field path ("lsInfo[2].Grid[0].listEnemy[3].Health"),
// so a designer can find the bad value without a debugger.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace game::leveljson {

// Parses JSON text; on failure returns false with "line L, column C: ..." (syntax) or "field: ..." (a number
// too large for a double, nesting too deep) in `error`.
bool ParseText(std::string_view text, nlohmann::json& out, std::string& error);
// Reads and parses a whole file; on failure `error` says why (not found, unreadable, syntax) without the
// name.
bool ParseFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

// "a.b" (or "b" at the root) and "a[3]".
std::string FieldPath(std::string_view base, std::string_view key);
std::string ItemPath(std::string_view base, std::size_t index);

// A short rendering of a value for messages: strings quoted, long values cut.
std::string Describe(const nlohmann::json& value);

// Sets error to "<path>: <what>" and returns false, so readers can `return Fail(...)`.
bool Fail(std::string& error, std::string_view path, std::string_view what);

// The member `key` of an object, or nullptr when it is missing or null: both mean "keep the default".
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);

bool ExpectObject(const nlohmann::json& value, std::string_view path, std::string& error);
bool ExpectArray(const nlohmann::json& value, std::string_view path, std::string& error);

bool ReadBool(const nlohmann::json& value, std::string_view path, bool& out, std::string& error);
bool ReadInt(const nlohmann::json& value, std::string_view path, int32_t& out, std::string& error);
bool ReadFloat(const nlohmann::json& value, std::string_view path, float& out, std::string& error);
bool ReadString(const nlohmann::json& value, std::string_view path, std::string& out, std::string& error);
// [x, y]
bool ReadVec2(const nlohmann::json& value, std::string_view path, engine::Vec2& out, std::string& error);
// [x, y] or [x, y, z]; a missing z is 0.
bool ReadVec3(const nlohmann::json& value, std::string_view path, engine::Vec3& out, std::string& error);

// Reads an array with `readItem(json, itemPath, T&, error)` for every element.
template <class T, class ReadItem>
bool ReadList(const nlohmann::json& value, std::string_view path, std::vector<T>& out, std::string& error,
              ReadItem readItem) {
    if (!ExpectArray(value, path, error)) return false;
    std::vector<T> items(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!readItem(value[i], ItemPath(path, i), items[i], error)) return false;
    }
    out = std::move(items);
    return true;
}

// Reads the member `key` of `object` with `read` when it is present; a missing member keeps `out`.
template <class T, class Read>
bool ReadField(const nlohmann::json& object, std::string_view base, std::string_view key, T& out,
               std::string& error, Read read) {
    const nlohmann::json* value = Find(object, key);
    if (value == nullptr) return true;
    return read(*value, FieldPath(base, key), out, error);
}

}  // namespace game::leveljson
