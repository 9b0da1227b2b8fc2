#pragma once
// Strict number reading for command lines and scripts: the whole text must be the number, so "7x", "1e" or "
// 3" are refused instead of being read as far as they go.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine::text {

namespace detail {
// "+3" reads as 3, as people write it; "+-3" does not.
inline bool DropPlus(std::string_view& s) {
    if (s.empty()) return false;
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    }
    return true;
}
}  // namespace detail

template <class Int>
std::optional<Int> ParseWhole(std::string_view s) {
    if (!detail::DropPlus(s)) return std::nullopt;
    Int v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A finite real number ("1", "-0.5", "2.5e-3"); infinities and NaN are refused.
inline std::optional<double> ParseReal(std::string_view s) {
    if (!detail::DropPlus(s)) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace engine::text
