#pragma once
// The native size of a picture read from its header, without decoding it: game logic and tests load sprites
// with no video and no image library at all.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine::render {

// The root <svg> element's width and height in pixels (absolute units converted at 96 per inch), falling back
// on the viewBox for what is missing or relative. `head` is the start of the file; `error` says what is
// wrong.
std::optional<Vec2> SvgSize(std::string_view head, std::string& error);

// Whether an SVG file whose start is `head` and whose last bytes are `tail` holds its whole root element: a
// root that closes itself at once, or a file whose last element is the root's closing tag (only white space
// and comments after it). A file cut short (a copy that stopped, a half-written save) fails, with `error`.
bool SvgWhole(std::string_view head, std::string_view tail, std::string& error);

// Width and height from a PNG's header chunk.
std::optional<Vec2> PngSize(std::string_view head, std::string& error);

}  // namespace engine::render
