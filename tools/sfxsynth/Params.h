#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sfxsynth/Synth.h"

namespace sfxsynth {

// A view of one JSON value that knows its own path ("voices[0].adsr.attack"), so every complaint about a
// parameter file can name the exact field. Object members that were never asked for are reported as unknown
// by rejectUnknown(), which catches typos like "atack" that would otherwise be silently ignored.
class Node {
  public:
    Node(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const nlohmann::json& json() const { return *value_; }

    [[noreturn]] void fail(const std::string& detail) const { throw ParamError(path_, detail); }

    bool isObject() const { return value_->is_object(); }
    bool isArray() const { return value_->is_array(); }
    bool isString() const { return value_->is_string(); }
    void requireObject() const;

    bool has(std::string_view key) const;
    Node child(std::string_view key) const;  // required member
    std::optional<Node> find(std::string_view key) const;

    double number(std::string_view key, double lo, double hi) const;  // required member
    double number(std::string_view key, double fallback, double lo, double hi) const;
    int integer(std::string_view key, int fallback, int lo, int hi) const;
    std::string text(std::string_view key) const;  // required member
    std::string text(std::string_view key, std::string_view fallback) const;

    // This value itself.
    double asNumber(double lo, double hi) const;
    std::string asText() const;

    std::size_t size() const;           // array length; fails when not an array
    Node element(std::size_t i) const;  // array element
    std::vector<std::string> keys() const;

    // Members whose name starts with '_' are free-form notes and never reported.
    void rejectUnknown() const;

  private:
    std::string memberPath(std::string_view key) const;

    const nlohmann::json* value_;
    std::string path_;
    mutable std::vector<std::string> used_;
};

std::string formatNumber(double v);

}  // namespace sfxsynth
