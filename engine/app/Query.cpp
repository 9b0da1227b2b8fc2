/*
 * Builds a scenario condition from its three words and checks it against a JSON state dump.
 * MakeCondition splits the dotted query into path parts and settles the type of the wanted value;
 * Evaluate then walks that path with Lookup and picks the comparison by the dump value's type
 * first and the wanted type second. Problems come back as text, either from MakeCondition or in
 * the result's actual field. Nothing is kept between calls, and the pointer Lookup returns points
 * into the caller's JSON.
 */
#include "engine/app/Query.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Numbers.h"

namespace engine {
namespace {

using nlohmann::json;

// Joins at most the first count parts: {"buttons", "Start", "x"} with count 2 gives
// "buttons.Start".
std::string Join(const std::vector<std::string>& parts, size_t count) {
    std::string s;
    for (size_t i = 0; i < count && i < parts.size(); ++i) s += (i ? "." : "") + parts[i];
    return s;
}

// A short description of what is at a place, for "has:" lists.
std::string KeysOf(const json& j) {
    if (j.is_object()) {
        if (j.empty()) return "no keys";
        std::string keys;
        int n = 0;
        for (auto& [k, v] : j.items()) {
            // The 25th key stops the list, so a large object shows 24 names and an ellipsis.
            if (n++ == 24) {
                keys += ", ...";
                break;
            }
            keys += (keys.empty() ? "" : ", ") + k;
        }
        return "has: " + keys;
    }
    if (j.is_array()) return "has " + std::to_string(j.size()) + " elements";
    return "is " + j.dump();
}

template <class T>
bool Compare(const T& a, const T& b, CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return a == b;
        case CompareOp::NotEqual:
            return a != b;
        case CompareOp::Less:
            return a < b;
        case CompareOp::LessEqual:
            return a <= b;
        case CompareOp::Greater:
            return a > b;
        case CompareOp::GreaterEqual:
            return a >= b;
    }
    return false;
}

bool CompareNumbers(double a, double b, CompareOp op) {
    // The tolerance grows with the larger magnitude but does not drop below 1e-9: around 2,000,000
    // it is 0.002, and for values under 1 it is 1e-9.
    bool same = std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    switch (op) {
        case CompareOp::Equal:
            return same;
        case CompareOp::NotEqual:
            return !same;
        case CompareOp::Less:
            // Values within the tolerance are neither less nor greater, so for finite numbers
            // exactly one of <, == and > holds.
            return a < b && !same;
        case CompareOp::LessEqual:
            return a < b || same;
        case CompareOp::Greater:
            return a > b && !same;
        case CompareOp::GreaterEqual:
            return a > b || same;
    }
    return false;
}

}  // namespace

std::optional<CompareOp> CompareOpFromText(std::string_view op) {
    if (op == "==") return CompareOp::Equal;
    if (op == "!=") return CompareOp::NotEqual;
    if (op == "<") return CompareOp::Less;
    if (op == "<=") return CompareOp::LessEqual;
    if (op == ">") return CompareOp::Greater;
    if (op == ">=") return CompareOp::GreaterEqual;
    return std::nullopt;
}

std::string_view CompareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return "==";
        case CompareOp::NotEqual:
            return "!=";
        case CompareOp::Less:
            return "<";
        case CompareOp::LessEqual:
            return "<=";
        case CompareOp::Greater:
            return ">";
        case CompareOp::GreaterEqual:
            return ">=";
    }
    return "?";
}

std::string Condition::Text() const {
    // A word that is empty or has a space is shown in quotes, as its extent could not be seen
    // otherwise.
    std::string v = value.kind == QueryValue::Kind::Word &&
                            (value.text.empty() || value.text.find(' ') != std::string::npos)
                        ? "\"" + value.text + "\""
                        : value.text;
    return query + " " + std::string(CompareOpText(op)) + " " + v;
}

std::string MakeCondition(std::string_view query, std::string_view op, std::string_view value,
                          bool quotedValue, Condition& out) {
    // Clears what an earlier use left, above all old path parts, since the loop below appends.
    // After an error, out is only partly filled.
    out = Condition{};
    out.query = std::string(query);
    size_t start = 0;
    while (true) {
        size_t dot = query.find('.', start);
        // In "a..b" the second search starts on the second dot and yields an empty part. After a
        // trailing dot, start equals the length, for which substr gives an empty view and does not
        // throw.
        std::string_view part = query.substr(start, dot == std::string_view::npos ? query.npos : dot - start);
        if (part.empty())
            return "the query '" + std::string(query) + "' has an empty part (two dots, or a dot at an end)";
        out.path.emplace_back(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    auto cmp = CompareOpFromText(op);
    if (!cmp) return "'" + std::string(op) + "' is not a comparison (use == != < <= > >=)";
    out.op = *cmp;
    out.value.text = std::string(value);
    // Quotes are tested first, so a quoted 1 stays a word while a bare 1 becomes a number.
    if (quotedValue) {
        out.value.kind = QueryValue::Kind::Word;
    } else if (auto n = text::ParseReal(value)) {
        out.value.kind = QueryValue::Kind::Number;
        out.value.number = *n;
    } else if (value == "true" || value == "false") {
        out.value.kind = QueryValue::Kind::Bool;
        out.value.boolean = value == "true";
        // Refused while the condition is built; a quoted "true" is a word and may be ordered as
        // text.
        if (out.op != CompareOp::Equal && out.op != CompareOp::NotEqual)
            return "'" + std::string(op) + "' cannot compare with " + std::string(value) + " (use == or !=)";
    } else {
        out.value.kind = QueryValue::Kind::Word;
    }
    return {};
}

const json* Lookup(const json& state, const std::vector<std::string>& path, std::string& why) {
    const json* at = &state;
    for (size_t i = 0; i < path.size(); ++i) {
        const std::string& part = path[i];
        const json* next = nullptr;
        if (at->is_object()) {
            if (auto it = at->find(part); it != at->end()) next = &*it;
        } else if (at->is_array()) {
            // An index must be below the size: "3" on a list of three elements counts as missing.
            if (auto idx = text::ParseWhole<size_t>(part); idx && *idx < at->size()) next = &(*at)[*idx];
        }
        if (!next) {
            // Names the part of the path that did resolve. For prefs.volume without a volume key,
            // i is 1 and the text reads "missing (prefs has: ...)".
            std::string where = i == 0 ? std::string("the dump") : Join(path, i);
            why = "missing (" + where + " " + KeysOf(*at) + ")";
            return nullptr;
        }
        at = next;
    }
    return at;
}

ConditionResult Evaluate(const json& state, const Condition& c) {
    ConditionResult r;
    std::string why;
    const json* v = Lookup(state, c.path, why);
    if (!v) {
        // holds stays false whatever the operator, so != on a missing path fails too.
        r.actual = why;
        return r;
    }
    if (v->is_object() || v->is_array()) {
        r.actual = std::string(v->is_object() ? "an object that " : "a list that ") + KeysOf(*v);
        return r;
    }
    r.actual = v->dump();
    const QueryValue& want = c.value;
    // Tested before the wanted type, which works because want.text is filled for each kind. A dump
    // string "10" is therefore less than a bare 9, as '1' sorts before '9'.
    if (v->is_string()) {
        r.holds =
            Compare(v->get<std::string>(), want.text, c.op);  // text in the dump is always compared as text
        return r;
    }
    switch (want.kind) {
        case QueryValue::Kind::Number:
            if (v->is_number()) {
                r.holds = CompareNumbers(v->get<double>(), want.number, c.op);
            } else {
                r.actual += v->is_boolean() ? " (true/false, not a number)" : " (not a number)";
            }
            return r;
        case QueryValue::Kind::Bool:
            if (v->is_boolean()) {
                r.holds = Compare(v->get<bool>(), want.boolean, c.op);
            } else {
                r.actual += " (not true/false)";
            }
            return r;
        case QueryValue::Kind::Word:
            if (v->is_number() || v->is_boolean()) {
                // The dump's spelling counts here: a quoted "1" matches the integer 1 but not 1.0,
                // which dumps as "1.0".
                r.holds = Compare(v->dump(), want.text, c.op);
            } else {
                r.actual += " (not text)";
            }
            return r;
    }
    return r;
}

}  // namespace engine
