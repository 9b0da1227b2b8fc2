/*
 * Reads picture sizes from the first bytes of SVG and PNG files, and checks that an SVG was not
 * cut short. The SVG functions share FindRoot to get past the prolog; SvgSize then scans the root
 * tag with Attribute and Length and falls back on the viewBox. The public functions report failure
 * through their result and put a message in `error`, which success leaves untouched. The views
 * passed in are only read, with no full XML parsing.
 */
#include "engine/render/ImageSize.h"

#include <charconv>
#include <cstdint>

namespace engine::render {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Skips the prolog (declaration, comments, doctype) and returns the offset of the root element's '<', or
// npos.
size_t FindRoot(std::string_view s) {
    size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        std::string_view rest = s.substr(i);
        if (rest.starts_with("<?")) {
            i = s.find("?>", i);
        } else if (rest.starts_with("<!--")) {
            // A comment may itself contain tags, as in "<!-- <g> -->", so the search resumes at
            // its end. This test has to precede the "<!" one, which would also match and stop at
            // the first '>'.
            i = s.find("-->", i);
        } else if (rest.starts_with("<!")) {
            i = s.find('>', i);
        } else {
            return i;
        }
        if (i == std::string_view::npos) return i;
        // Steps off the terminator just found, so the next search starts beyond it.
        ++i;
    }
    return i;
}

// The value of attribute `name` inside an element's opening tag, or nothing.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        size_t nameStart = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=') ++i;
        std::string_view attr = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') {
            if (attr.empty()) ++i;
            // A name without a value is passed over and the scan goes on with the next one.
            continue;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        char quote = tag[i++];
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside.
        size_t end = tag.find(quote, i);
        if (end == std::string_view::npos) return std::nullopt;
        // Whole names are compared, so stroke-width is never taken for width.
        if (attr == name) return tag.substr(i, end - i);
        i = end + 1;
    }
    return std::nullopt;
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

// A length in pixels; nothing for a relative length (percent) or one that does not parse.
std::optional<float> Length(std::string_view v, bool& bad) {
    v = Trim(v);
    float num = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), num);
    // Written as a negation so that NaN, which from_chars can parse, is refused along with zero
    // and negative numbers.
    if (ec != std::errc() || !(num > 0)) {
        bad = true;
        return std::nullopt;
    }
    std::string_view unit = Trim(v.substr(static_cast<size_t>(ptr - v.data())));
    struct Unit {
        std::string_view name;
        float px;
    };
    static constexpr Unit kUnits[] = {
        {"", 1},    {"px", 1},  {"pt", 96.0f / 72}, {"pc", 16}, {"mm", 96.0f / 25.4f}, {"cm", 96.0f / 2.54f},
        {"in", 96}, {"em", 16}, {"ex", 8}};
    // A percentage returns nothing but leaves `bad` alone, which lets SvgSize turn to the viewBox;
    // an unknown unit below sets it and makes the size fail.
    if (unit == "%") return std::nullopt;
    // "10mm" becomes 10 * 96 / 25.4, about 37.8 pixels.
    for (auto& u : kUnits)
        if (u.name == unit) return num * u.px;
    bad = true;
    return std::nullopt;
}

}  // namespace

bool SvgWhole(std::string_view head, std::string_view tail, std::string& error) {
    const size_t root = FindRoot(head);
    if (root == std::string_view::npos) {
        error = "no <svg> element found";
        return false;
    }
    std::string_view tag = head.substr(root + 1);
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != '>' && tag[nameEnd] != '/')
        ++nameEnd;
    // Keeps a namespace prefix, so a root <svg:svg> is matched with </svg:svg>. Which element it
    // is does not matter here; SvgSize checks that.
    const std::string name(tag.substr(0, nameEnd));
    const size_t close = tag.find('>');
    // A root like <svg/> has no closing tag to look for, so the tail is not consulted.
    if (close != std::string_view::npos && close > 0 && tag[close - 1] == '/') return true;
    // Searched from the back, since nested elements of the same name close earlier in the file.
    const size_t end = tail.rfind("</" + name);
    std::string_view rest =
        end == std::string_view::npos ? std::string_view() : tail.substr(end + 2 + name.size());
    bool closed = end != std::string_view::npos;
    if (closed) {
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
        // Refuses a tag cut off before its '>' as well as a longer name that merely starts with
        // this one.
        closed = !rest.empty() && rest.front() == '>';
        if (closed) rest.remove_prefix(1);
        // Nothing but white space and comments after it.
        while (closed && !rest.empty()) {
            if (IsSpace(rest.front())) {
                rest.remove_prefix(1);
            } else if (rest.starts_with("<!--") && rest.find("-->") != std::string_view::npos) {
                rest.remove_prefix(rest.find("-->") + 3);
            } else {
                closed = false;
            }
        }
    }
    if (!closed) error = "the file ends before the <" + name + "> element is closed (cut short)";
    return closed;
}

std::optional<Vec2> SvgSize(std::string_view head, std::string& error) {
    size_t root = FindRoot(head);
    if (root == std::string_view::npos) {
        error = "no <svg> element found";
        return std::nullopt;
    }
    std::string_view tag = head.substr(root + 1);
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != '>' && tag[nameEnd] != '/')
        ++nameEnd;
    std::string_view name = tag.substr(0, nameEnd);
    if (name != "svg" && !name.ends_with(":svg")) {
        error = "the root element is <" + std::string(name) + ">, not <svg>";
        return std::nullopt;
    }
    size_t close = tag.find('>');
    if (close == std::string_view::npos) {
        error = "the <svg> element is not closed";
        return std::nullopt;
    }
    // Leaves only the attributes, without the element's name and the '>'.
    tag = tag.substr(nameEnd, close - nameEnd);

    bool badW = false, badH = false;
    std::optional<float> w, h;
    if (auto v = Attribute(tag, "width")) w = Length(*v, badW);
    if (auto v = Attribute(tag, "height")) h = Length(*v, badH);
    if (badW || badH) {
        error =
            std::string("the <svg> element's ") + (badW ? "width" : "height") + " is not a positive length";
        return std::nullopt;
    }
    // With both lengths known the viewBox is not read, so a malformed one does no harm.
    if (w && h) return Vec2{*w, *h};

    float vb[4] = {};
    bool haveBox = false;
    if (auto v = Attribute(tag, "viewBox")) {
        std::string_view s = *v;
        int n = 0;
        while (n < 4) {
            while (!s.empty() && (IsSpace(s.front()) || s.front() == ',')) s.remove_prefix(1);
            if (s.empty()) break;
            auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), vb[n]);
            if (ec != std::errc()) break;
            s.remove_prefix(static_cast<size_t>(ptr - s.data()));
            ++n;
        }
        // Positive sides are required because the proportions below divide by them.
        haveBox = n == 4 && vb[2] > 0 && vb[3] > 0;
        if (!haveBox) {
            error = "the <svg> element's viewBox is not four numbers with a positive width and height";
            return std::nullopt;
        }
    }
    if (!haveBox) {
        error = "the <svg> element has neither width and height nor a viewBox";
        return std::nullopt;
    }
    // One given length keeps the box's proportions.
    if (w) return Vec2{*w, *w * vb[3] / vb[2]};
    // With height 50 and a box of 200 x 100 the width is 50 * 200 / 100 = 100.
    if (h) return Vec2{*h * vb[2] / vb[3], *h};
    return Vec2{vb[2], vb[3]};
}

std::optional<Vec2> PngSize(std::string_view head, std::string& error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto byte = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    if (head.size() < 8 || !std::equal(kSignature, kSignature + 8, head.begin(), [](unsigned char a, char b) {
            return a == static_cast<unsigned char>(b);
        })) {
        error = "not a PNG file (bad signature)";
        return std::nullopt;
    }
    // After the 8 signature bytes come the chunk's length (4) and type (4), then width at 16 and
    // height at 20, so 24 bytes are enough.
    if (head.size() < 24 || head.substr(12, 4) != "IHDR") {
        error = "the PNG header chunk (IHDR) is missing";
        return std::nullopt;
    }
    auto be32 = [&](size_t i) {
        // Most significant byte first: 00 00 02 80 is 640. Widening to 32 unsigned bits before the
        // shift keeps a top byte of 0x80 or more from overflowing a signed int.
        return (uint32_t{byte(i)} << 24) | (uint32_t{byte(i + 1)} << 16) | (uint32_t{byte(i + 2)} << 8) |
               uint32_t{byte(i + 3)};
    };
    uint32_t w = be32(16), h = be32(20);
    // A side of exactly 65536 still passes; sizes up to there convert to float without loss.
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) {
        error = "the PNG header gives an impossible size " + std::to_string(w) + "x" + std::to_string(h);
        return std::nullopt;
    }
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine::render
