#include "engine/assets/Json.h"

#include <climits>

namespace engine {

JsonFields::JsonFields(const nlohmann::json& j, std::string path, std::string& err)
    : j_(j), path_(std::move(path)), err_(err) {
    if (err_.empty() && !j_.is_object()) Fail("", "expected an object, got " + Describe(j_));
}

std::string JsonFields::Describe(const nlohmann::json& v) {
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

void JsonFields::Fail(const std::string& field, const std::string& what) {
    if (!err_.empty()) return;
    std::string where = field.empty() ? path_ : Sub(field);
    err_ = (where.empty() ? std::string() : where + ": ") + what;
}

bool JsonFields::Require(const char* key) {
    if (!ok()) return false;
    if (!j_.contains(key)) {
        Fail(key, "missing");
        return false;
    }
    return true;
}

namespace {
const nlohmann::json* Field(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
// A whole number that fits 32 bits. Unsigned values are checked as such: read as int64 a huge one would wrap.
bool ToInt32(const nlohmann::json& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int32_t>(v.get<uint64_t>());
        return true;
    }
    if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return false;
        out = static_cast<int32_t>(x);
        return true;
    }
    return false;
}
}  // namespace

bool JsonFields::Get(const char* key, int32_t& out) {
    if (!ok() || !j_.is_object()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (ToInt32(*v, out)) return true;
    if (v->is_number_float() && v->get<double>() >= INT32_MIN && v->get<double>() <= INT32_MAX &&
        v->get<double>() == static_cast<double>(static_cast<int64_t>(v->get<double>()))) {
        out = static_cast<int32_t>(v->get<double>());
        return true;
    }
    Fail(key, "expected an integer, got " + Describe(*v));
    return false;
}

bool JsonFields::Get(const char* key, float& out) {
    if (!ok() || !j_.is_object()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (v->is_number()) {
        out = v->get<float>();
        return true;
    }
    Fail(key, "expected a number, got " + Describe(*v));
    return false;
}

bool JsonFields::Get(const char* key, bool& out) {
    if (!ok() || !j_.is_object()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (v->is_boolean()) {
        out = v->get<bool>();
        return true;
    }
    if (v->is_number_integer() && (v->get<int64_t>() == 0 || v->get<int64_t>() == 1)) {
        out = v->get<int64_t>() == 1;
        return true;
    }
    Fail(key, "expected true or false, got " + Describe(*v));
    return false;
}

bool JsonFields::Get(const char* key, std::string& out) {
    if (!ok() || !j_.is_object()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (v->is_string()) {
        out = v->get<std::string>();
        return true;
    }
    Fail(key, "expected a string, got " + Describe(*v));
    return false;
}

bool JsonFields::ToVec3(const nlohmann::json& v, Vec3& out) {
    if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
        for (auto& e : v)
            if (!e.is_number()) return false;
        out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
        return true;
    }
    if (v.is_object() && v.contains("x") && v.contains("y") && v["x"].is_number() && v["y"].is_number()) {
        out = {v["x"].get<float>(), v["y"].get<float>(),
               v.contains("z") && v["z"].is_number() ? v["z"].get<float>() : 0};
        return true;
    }
    return false;
}

bool JsonFields::Get(const char* key, Vec2& out) {
    Vec3 v{out.x, out.y, 0};
    if (!Get(key, v)) return false;
    out = {v.x, v.y};
    return true;
}

bool JsonFields::Get(const char* key, Vec3& out) {
    if (!ok() || !j_.is_object()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (ToVec3(*v, out)) return true;
    Fail(key, "expected [x, y] or [x, y, z], got " + Describe(*v));
    return false;
}

template <class T, class Check>
static bool GetList(JsonFields& f, const nlohmann::json& j, const char* key, std::vector<T>& out, Check check,
                    const char* what) {
    if (!f.ok() || !j.is_object()) return false;
    const auto* v = Field(j, key);
    if (!v) return true;
    if (!v->is_array()) {
        f.Fail(key, std::string("expected a list of ") + what + ", got " + JsonFields::Describe(*v));
        return false;
    }
    std::vector<T> tmp;
    for (size_t i = 0; i < v->size(); ++i) {
        T x{};
        if (!check((*v)[i], x)) {
            f.Fail(std::string(key) + "[" + std::to_string(i) + "]",
                   std::string("expected ") + what + ", got " + JsonFields::Describe((*v)[i]));
            return false;
        }
        tmp.push_back(std::move(x));
    }
    out = std::move(tmp);
    return true;
}

bool JsonFields::Get(const char* key, std::vector<int32_t>& out) {
    return GetList(
        *this, j_, key, out, [](const nlohmann::json& e, int32_t& x) { return ToInt32(e, x); }, "integers");
}
bool JsonFields::Get(const char* key, std::vector<float>& out) {
    return GetList(
        *this, j_, key, out,
        [](const nlohmann::json& e, float& x) {
            if (!e.is_number()) return false;
            x = e.get<float>();
            return true;
        },
        "numbers");
}
bool JsonFields::Get(const char* key, std::vector<std::string>& out) {
    return GetList(
        *this, j_, key, out,
        [](const nlohmann::json& e, std::string& x) {
            if (!e.is_string()) return false;
            x = e.get<std::string>();
            return true;
        },
        "strings");
}
bool JsonFields::Get(const char* key, std::vector<Vec3>& out) {
    return GetList(
        *this, j_, key, out, [](const nlohmann::json& e, Vec3& x) { return ToVec3(e, x); }, "points");
}

}  // namespace engine
