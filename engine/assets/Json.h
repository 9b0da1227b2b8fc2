#pragma once
// Reading records out of JSON with messages that name the field: "lsInfo[2].Width: expected an integer, got
// "x"".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class JsonFields {
  public:
    // `err` collects the first error; once set, further reads are skipped.
    JsonFields(const nlohmann::json& j, std::string path, std::string& err);
    bool ok() const { return err_.empty(); }
    const nlohmann::json& json() const { return j_; }
    std::string Sub(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // An absent field leaves `out` as it is; a present one of the wrong kind is an error.
    bool Get(const char* key, int32_t& out);
    bool Get(const char* key, float& out);
    bool Get(const char* key, bool& out);
    bool Get(const char* key, std::string& out);
    bool Get(const char* key, Vec2& out);
    bool Get(const char* key, Vec3& out);
    bool Get(const char* key, std::vector<int32_t>& out);
    bool Get(const char* key, std::vector<float>& out);
    bool Get(const char* key, std::vector<std::string>& out);
    bool Get(const char* key, std::vector<Vec3>& out);
    // Requires the field to exist.
    bool Require(const char* key);
    void Fail(const std::string& field, const std::string& what);

    static std::string Describe(const nlohmann::json& v);  // a short rendering of a bad value for messages
    static bool ToVec3(const nlohmann::json& v, Vec3& out);

  private:
    const nlohmann::json& j_;
    std::string path_;
    std::string& err_;
};

}  // namespace engine
