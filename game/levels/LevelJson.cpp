/*
 * Turns JSON values into typed fields and reports the first mismatch as text instead of throwing.
 * The scalar readers test the type, then the range, and write the result last, so a failed read
 * leaves the caller's value as it was. FieldPath and ItemPath build the location that Fail puts in
 * front of the message, and the vector readers go through ReadFloat for their components, so a bad
 * number is named by its index.
 */
#include "game/levels/LevelJson.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/assets/JsonText.h"

namespace game::leveljson {

bool ParseText(std::string_view text, nlohmann::json& out, std::string& error) {
    return engine::ParseJsonText(text, out, error);
}

bool ParseFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::error_code ec;
    // The error code overload does not throw; a folder or an unreachable path also ends up here as
    // not being a file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot be opened";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseText(text.str(), out, error);
}

std::string FieldPath(std::string_view base, std::string_view key) {
    if (base.empty()) return std::string(key);
    std::string path(base);
    path += '.';
    path += key;
    return path;
}

std::string ItemPath(std::string_view base, std::size_t index) {
    std::string path(base);
    path += '[';
    path += std::to_string(index);
    path += ']';
    return path;
}

std::string Describe(const nlohmann::json& value) {
    constexpr std::size_t kMaxLength = 40;
    // The replace handler swaps invalid UTF-8 for a substitute character; with the default handler
    // dump would throw while an error is being reported.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A longer text keeps 37 bytes plus the three dots, which makes 40 in total.
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength - 3) + "...";
    return text;
}

bool Fail(std::string& error, std::string_view path, std::string_view what) {
    error = path.empty() ? std::string("(top level)") : std::string(path);
    error += ": ";
    error += what;
    return false;
}

const nlohmann::json* Find(const nlohmann::json& object, std::string_view key) {
    // On a value that is not an object find gives end(), so the answer is nullptr; callers that
    // need an object must check with ExpectObject first.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool ExpectObject(const nlohmann::json& value, std::string_view path, std::string& error) {
    if (value.is_object()) return true;
    return Fail(error, path, "expected an object {...}, got " + Describe(value));
}

bool ExpectArray(const nlohmann::json& value, std::string_view path, std::string& error) {
    if (value.is_array()) return true;
    return Fail(error, path, "expected a list [...], got " + Describe(value));
}

bool ReadBool(const nlohmann::json& value, std::string_view path, bool& out, std::string& error) {
    if (!value.is_boolean()) return Fail(error, path, "expected true or false, got " + Describe(value));
    out = value.get<bool>();
    return true;
}

bool ReadInt(const nlohmann::json& value, std::string_view path, int32_t& out, std::string& error) {
    if (!value.is_number()) return Fail(error, path, "expected a number, got " + Describe(value));
    // An exporter may write 3.0 for 3; that is still a whole number.
    const double d = value.get<double>();
    // 3.0 passes and 3.5 is refused.
    if (d != std::floor(d)) return Fail(error, path, "expected a whole number, got " + Describe(value));
    // The range is tested on the double because casting a value outside int32_t is undefined. Both
    // limits are exact in a double, so 2147483647 is accepted and 2147483648 refused.
    if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
        return Fail(error, path, "number out of range: " + Describe(value));
    }
    out = static_cast<int32_t>(d);
    return true;
}

bool ReadFloat(const nlohmann::json& value, std::string_view path, float& out, std::string& error) {
    if (!value.is_number()) return Fail(error, path, "expected a number, got " + Describe(value));
    const double d = value.get<double>();
    // Tested before narrowing: 1e39 is a valid double but does not fit a float.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        return Fail(error, path, "number out of range: " + Describe(value));
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadString(const nlohmann::json& value, std::string_view path, std::string& out, std::string& error) {
    if (!value.is_string()) return Fail(error, path, "expected a text \"...\", got " + Describe(value));
    out = value.get<std::string>();
    return true;
}

namespace {

bool ReadComponents(const nlohmann::json& value, std::string_view path, std::size_t minCount,
                    std::size_t maxCount, std::string_view shape, float* components, std::string& error) {
    // The size test also protects the caller's array, which must have room for maxCount floats.
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        return Fail(error, path, "expected " + std::string(shape) + ", got " + Describe(value));
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!ReadFloat(value[i], ItemPath(path, i), components[i], error)) return false;
    }
    return true;
}

}  // namespace

bool ReadVec2(const nlohmann::json& value, std::string_view path, engine::Vec2& out, std::string& error) {
    // Components land in a local array first, so a bad y does not leave out with a new x and an
    // old y.
    float c[2] = {0, 0};
    if (!ReadComponents(value, path, 2, 2, "[x, y]", c, error)) return false;
    out = {c[0], c[1]};
    return true;
}

bool ReadVec3(const nlohmann::json& value, std::string_view path, engine::Vec3& out, std::string& error) {
    // The zeros matter: with two entries given, c[2] is not written and supplies z.
    float c[3] = {0, 0, 0};
    if (!ReadComponents(value, path, 2, 3, "[x, y] or [x, y, z]", c, error)) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

}  // namespace game::leveljson
