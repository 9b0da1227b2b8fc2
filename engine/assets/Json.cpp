/*
 * Reads typed fields out of one JSON object, checking kind and range before anything reaches the
 * caller's variable. A Get looks the key up, converts the value and hands a failure to Fail, which
 * adds the path and stores the message in the single error string or the problem list. With an
 * error string, the first message makes later reads return false; with a list, ok() stays true and
 * reading goes on. The object holds references to the JSON and to the message target, so both must
 * outlive it.
 */
#include "engine/assets/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <sstream>

namespace engine {

JsonFields::JsonFields(const nlohmann::json& j, std::string path, std::string& err)
    : j_(j), path_(std::move(path)), err_(&err) {
    if (ok() && !j_.is_object()) Fail("", "expected an object, got " + Describe(j_));
}

JsonFields::JsonFields(const nlohmann::json& j, std::string path, std::vector<std::string>& problems)
    : j_(j), path_(std::move(path)), problems_(&problems) {
    if (!j_.is_object()) Fail("", "expected an object, got " + Describe(j_));
}

JsonFields JsonFields::Child(const char* key) const {
    static const nlohmann::json empty = nlohmann::json::object();
    const auto it = j_.is_object() ? j_.find(key) : j_.end();
    const nlohmann::json& v = it == j_.end() ? empty : *it;
    return problems_ ? JsonFields(v, Sub(key), *problems_) : JsonFields(v, Sub(key), *err_);
}

std::string JsonFields::Describe(const nlohmann::json& v) {
    std::string s = v.dump();
    // Text longer than 40 characters is cut to 37 plus three dots, so the result stays at 40.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

void JsonFields::Fail(const std::string& field, const std::string& what) {
    // This keeps the first error from being overwritten. In list mode ok() is true whatever was
    // reported before, so each failure is appended.
    if (!ok()) return;
    std::string where = field.empty() ? path_ : Sub(field);
    std::string text = (where.empty() ? std::string() : where + ": ") + what;
    if (problems_)
        problems_->push_back(std::move(text));
    else
        *err_ = std::move(text);
}

// Tests presence only: a key holding null passes here and is refused by the Get that reads it.
bool JsonFields::Require(const char* key) {
    if (!ok()) return false;
    if (!j_.contains(key)) {
        Fail(key, "missing");
        return false;
    }
    return true;
}

namespace {
// Returns a pointer into the document, not a copy. Null means the key is absent; a JSON null is a
// found value.
const nlohmann::json* Field(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
// A whole number that fits 32 bits. Unsigned values are checked as such: read as int64 a huge one would wrap.
bool ToInt32(const nlohmann::json& v, int32_t& out) {
    // The unsigned test has to come first because is_number_integer() is true for unsigned values
    // too. The parser stores 5 as unsigned and -5 as signed.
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
    if (Skip()) return false;
    const auto* v = Field(j_, key);
    // True means "no error", not "found": the caller's default stays. The other overloads follow
    // the same rule.
    if (!v) return true;
    if (ToInt32(*v, out)) return true;
    // A float with no fraction is accepted: 3.0 gives 3, while 3.5 becomes 3 in the round trip,
    // differs and is refused. The range tests come first because casting a double that does not
    // fit the integer type is undefined.
    if (v->is_number_float() && v->get<double>() >= INT32_MIN && v->get<double>() <= INT32_MAX &&
        v->get<double>() == static_cast<double>(static_cast<int64_t>(v->get<double>()))) {
        out = static_cast<int32_t>(v->get<double>());
        return true;
    }
    Fail(key, "expected an integer, got " + Describe(*v));
    return false;
}

bool JsonFields::Get(const char* key, float& out) {
    if (Skip()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (ToFloat(*v, out)) return true;
    Fail(key, std::string(v->is_number() ? "expected a number within float range" : "expected a number") +
                  ", got " + Describe(*v));
    return false;
}

bool JsonFields::ToFloat(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Checked while still a double, since narrowing a value beyond float range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonFields::Get(const char* key, bool& out) {
    if (Skip()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (v->is_boolean()) {
        out = v->get<bool>();
        return true;
    }
    // The integers 0 and 1 also count as booleans; 2 or 1.0 is an error.
    if (v->is_number_integer() && (v->get<int64_t>() == 0 || v->get<int64_t>() == 1)) {
        out = v->get<int64_t>() == 1;
        return true;
    }
    Fail(key, "expected true or false, got " + Describe(*v));
    return false;
}

bool JsonFields::Get(const char* key, std::string& out) {
    if (Skip()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (v->is_string()) {
        out = v->get<std::string>();
        return true;
    }
    Fail(key, "expected a string, got " + Describe(*v));
    return false;
}

// Accepts [x, y], [x, y, z] or an object with x and y and an optional z; a missing z becomes 0.
// The parts go into a local first, so a bad z cannot leave a half-written point in `out`.
bool JsonFields::ToVec3(const nlohmann::json& v, Vec3& out) {
    Vec3 r{};
    if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
        if (!ToFloat(v[0], r.x) || !ToFloat(v[1], r.y) || (v.size() == 3 && !ToFloat(v[2], r.z)))
            return false;
        out = r;
        return true;
    }
    if (v.is_object() && v.contains("x") && v.contains("y")) {
        if (!ToFloat(v["x"], r.x) || !ToFloat(v["y"], r.y) || (v.contains("z") && !ToFloat(v["z"], r.z)))
            return false;
        out = r;
        return true;
    }
    return false;
}

bool JsonFields::Get(const char* key, Vec2& out) {
    // Starting from the current values means an absent key writes the same numbers back. A third
    // component must still be a valid number but is then dropped: [1, 2, 3] gives (1, 2).
    Vec3 v{out.x, out.y, 0};
    if (!Get(key, v)) return false;
    out = {v.x, v.y};
    return true;
}

bool JsonFields::Get(const char* key, Vec3& out) {
    if (Skip()) return false;
    const auto* v = Field(j_, key);
    if (!v) return true;
    if (ToVec3(*v, out)) return true;
    Fail(key, "expected [x, y] or [x, y, z] of numbers within float range, got " + Describe(*v));
    return false;
}

// Shared by the list overloads; `check` converts one entry and `what` names the expected kind. The
// first bad entry ends the read with its index in the message, such as "Grid[2]", and `out` keeps
// its old content. A good list replaces the old one instead of adding to it, so [] empties it.
template <class T, class Check>
static bool GetList(JsonFields& f, const nlohmann::json& j, const char* key, std::vector<T>& out, Check check,
                    const char* what) {
    // The same condition as Skip(), which is private and out of reach for a free function.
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
        *this, j_, key, out, [](const nlohmann::json& e, float& x) { return ToFloat(e, x); },
        "numbers within float range");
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

namespace {
// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string Shown(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
template <class T>
std::string RangeText(T lo, T hi) {
    if constexpr (std::is_floating_point_v<T>)
        return "must be " + Shown(lo) + ".." + Shown(hi);
    else
        return "must be " + std::to_string(lo) + ".." + std::to_string(hi);
}
template <class T>
std::string ValueText(T v) {
    if constexpr (std::is_floating_point_v<T>)
        return Shown(v);
    else
        return std::to_string(v);
}
}  // namespace

// Read into a copy, check, then keep: a value out of range leaves the default in place.
template <class T>
static bool GetRanged(JsonFields& f, const char* key, T& out, T lo, T hi) {
    // With an absent key the copy still holds the default, which then goes through the range test
    // too. The default must therefore lie within [lo, hi] itself.
    T v = out;
    if (!f.Get(key, v)) return false;
    // Both bounds are inclusive. Written as "not inside" so that a NaN, for which every comparison
    // is false, fails as well.
    if (!(v >= lo && v <= hi)) {
        f.Fail(key, RangeText(lo, hi) + ", got " + ValueText(v));
        return false;
    }
    out = v;
    return true;
}

// One entry out of range rejects the whole list and is named by its index. An empty list passes,
// and the current list is checked when the key is absent.
template <class T>
static bool GetRangedList(JsonFields& f, const char* key, std::vector<T>& out, T lo, T hi) {
    std::vector<T> v = out;
    if (!f.Get(key, v)) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!(v[i] >= lo && v[i] <= hi)) {
            f.Fail(std::string(key) + "[" + std::to_string(i) + "]",
                   RangeText(lo, hi) + ", got " + ValueText(v[i]));
            return false;
        }
    }
    out = std::move(v);
    return true;
}

bool JsonFields::Get(const char* key, int32_t& out, int32_t lo, int32_t hi) {
    return GetRanged(*this, key, out, lo, hi);
}
bool JsonFields::Get(const char* key, float& out, float lo, float hi) {
    return GetRanged(*this, key, out, lo, hi);
}
bool JsonFields::Get(const char* key, Vec2& out, float lo, float hi) {
    Vec2 v = out;
    if (!Get(key, v)) return false;
    // Both components are tested together and share one message: with a range of 0..1, [0.5, 2]
    // gives "must be 0..1 each, got [0.5, 2]" and neither is stored.
    if (!(v.x >= lo && v.x <= hi && v.y >= lo && v.y <= hi)) {
        Fail(key, RangeText(lo, hi) + " each, got [" + Shown(v.x) + ", " + Shown(v.y) + "]");
        return false;
    }
    out = v;
    return true;
}
bool JsonFields::Get(const char* key, std::vector<int32_t>& out, int32_t lo, int32_t hi) {
    return GetRangedList(*this, key, out, lo, hi);
}
bool JsonFields::Get(const char* key, std::vector<float>& out, float lo, float hi) {
    return GetRangedList(*this, key, out, lo, hi);
}

}  // namespace engine
