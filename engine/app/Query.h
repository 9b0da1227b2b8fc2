#pragma once
// Conditions of scenario scripts, checked against the state dump: "QUERY OP VALUE", where QUERY is a dotted
// path into the dump ("prefs.sound", "buttons.Start.interactable"; a number picks an array element), OP one
// of
// == != < <= > >= and VALUE a number, true/false or a word.
//
// How a value compares:
//   number  with a number in the dump: numerically (equal within a billionth, for float noise)
//   true/false with a boolean: only == and !=
//   a word (or anything "quoted") with text: as text, ordering by byte order; a number or boolean in the dump
//   is compared by its dump text, and so is a string in the dump against a number VALUE
// Anything else (a missing path, an object, null, a boolean against a number) makes the condition fail, with
// the actual value saying why.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
std::optional<CompareOp> CompareOpFromText(std::string_view op);
std::string_view CompareOpText(CompareOp op);

struct QueryValue {
    enum class Kind { Number, Bool, Word };
    Kind kind = Kind::Word;
    double number = 0;
    bool boolean = false;
    std::string text;  // as written (without the quotes)
};

struct Condition {
    std::string query;              // as written
    std::vector<std::string> path;  // its parts
    CompareOp op = CompareOp::Equal;
    QueryValue value;
    std::string Text() const;  // "prefs.sound == 1"
};

// Builds a condition from its three words; `quotedValue` forces the value to be a word. Returns the problem,
// or an empty string.
std::string MakeCondition(std::string_view query, std::string_view op, std::string_view value,
                          bool quotedValue, Condition& out);

struct ConditionResult {
    bool holds = false;
    std::string actual;  // what the dump has there: "1", "\"PLAY\"", "missing (prefs has: coin, sound)"
};
ConditionResult Evaluate(const nlohmann::json& state, const Condition& c);

// The value at a dotted path, or nullptr; on failure `why` says which part is missing and what exists there.
const nlohmann::json* Lookup(const nlohmann::json& state, const std::vector<std::string>& path,
                             std::string& why);

}  // namespace engine
