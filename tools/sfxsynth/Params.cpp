/*
 * Implements checked access to JSON parameters. Member reads go through find, which records the
 * requested key, and the value is then tested for type and range; a failure throws ParamError with
 * the field's path. Because the record belongs to one Node object, rejectUnknown must run last, on
 * the same object that did the reading.
 */
#include "tools/sfxsynth/Params.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sfxsynth {

// Default stream formatting keeps six significant digits and drops trailing zeros, so 2.50 prints
// as 2.5.
std::string formatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

namespace {

const char* typeName(const nlohmann::json& j) {
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    if (j.is_boolean()) return "a boolean";
    return "null";
}

}  // namespace

void Node::requireObject() const {
    if (!value_->is_object()) fail(std::string("must be an object, got ") + typeName(*value_));
}

std::string Node::memberPath(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Does not record the key, so a member that is only tested here still counts as unknown.
bool Node::has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

std::optional<Node> Node::find(std::string_view key) const {
    requireObject();
    // Recorded even when absent. A member set to null counts as present and fails later on its
    // type.
    used_.emplace_back(key);
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return Node(*it, memberPath(key));
}

Node Node::child(std::string_view key) const {
    auto found = find(key);
    if (!found) throw ParamError(memberPath(key), "missing");
    return *found;
}

double Node::asNumber(double lo, double hi) const {
    if (!value_->is_number()) fail(std::string("must be a number, got ") + typeName(*value_));
    double v = value_->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        fail("must be between " + formatNumber(lo) + " and " + formatNumber(hi) + ", got " + formatNumber(v));
    }
    return v;
}

std::string Node::asText() const {
    if (!value_->is_string()) fail(std::string("must be a string, got ") + typeName(*value_));
    return value_->get<std::string>();
}

double Node::number(std::string_view key, double lo, double hi) const {
    return child(key).asNumber(lo, hi);
}

// The fallback is returned without a range check, so callers may pass one outside lo to hi.
double Node::number(std::string_view key, double fallback, double lo, double hi) const {
    auto found = find(key);
    return found ? found->asNumber(lo, hi) : fallback;
}

int Node::integer(std::string_view key, int fallback, int lo, int hi) const {
    auto found = find(key);
    if (!found) return fallback;
    double v = found->asNumber(lo, hi);
    // 4.0 passes and 4.5 fails; the range check has already ensured that the cast fits.
    if (v != std::floor(v)) found->fail("must be a whole number, got " + formatNumber(v));
    return static_cast<int>(v);
}

std::string Node::text(std::string_view key) const {
    return child(key).asText();
}

std::string Node::text(std::string_view key, std::string_view fallback) const {
    auto found = find(key);
    return found ? found->asText() : std::string(fallback);
}

std::size_t Node::size() const {
    if (!value_->is_array()) fail(std::string("must be an array, got ") + typeName(*value_));
    return value_->size();
}

// Does no bounds check, so i must be below size().
Node Node::element(std::size_t i) const {
    return Node((*value_)[i], path_ + "[" + std::to_string(i) + "]");
}

// Includes names starting with '_', which callers skip themselves, and marks nothing as used.
std::vector<std::string> Node::keys() const {
    requireObject();
    std::vector<std::string> out;
    for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
    return out;
}

void Node::rejectUnknown() const {
    if (!value_->is_object()) return;
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '_') continue;
        if (std::find(used_.begin(), used_.end(), key) == used_.end()) {
            throw ParamError(memberPath(key), "unknown field");
        }
    }
}

}  // namespace sfxsynth
