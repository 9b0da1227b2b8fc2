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
    // First-error mode: `err` collects the first error; once set, further reads are skipped.
    JsonFields(const nlohmann::json& j, std::string path, std::string& err);
    // Each-field mode: every bad field adds one line ("path.key: what") to `problems` and keeps its value as
    // it was; the other fields are still read. For designer files where one slip must not cost the rest.
    JsonFields(const nlohmann::json& j, std::string path, std::vector<std::string>& problems);
    bool ok() const { return err_ == nullptr || err_->empty(); }
    const nlohmann::json& json() const { return j_; }
    std::string Sub(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    // The fields of the object at `key` (an empty object when absent), in the same mode.
    JsonFields Child(const char* key) const;

    // An absent field leaves `out` as it is; a present one of the wrong kind is an error. Numbers must be
    // finite and fit their type (a float read of 1e300 is an error, not infinity).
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
    // The same with the field's sensible range [lo, hi] (every component, every entry): a value outside it
    // is an error and leaves `out` as it was.
    bool Get(const char* key, int32_t& out, int32_t lo, int32_t hi);
    bool Get(const char* key, float& out, float lo, float hi);
    bool Get(const char* key, Vec2& out, float lo, float hi);
    bool Get(const char* key, std::vector<int32_t>& out, int32_t lo, int32_t hi);
    bool Get(const char* key, std::vector<float>& out, float lo, float hi);
    // Requires the field to exist.
    bool Require(const char* key);
    void Fail(const std::string& field, const std::string& what);

    static std::string Describe(const nlohmann::json& v);  // a short rendering of a bad value for messages
    static bool ToVec3(const nlohmann::json& v, Vec3& out);
    static bool ToFloat(const nlohmann::json& v, float& out);  // a number within float range

  private:
    bool Skip() const { return !ok() || !j_.is_object(); }
    const nlohmann::json& j_;
    std::string path_;
    std::string* err_ = nullptr;
    std::vector<std::string>* problems_ = nullptr;
};

}  // namespace engine
