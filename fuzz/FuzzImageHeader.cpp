// The picture header readers that size sprites without decoding them: SVG root attributes and PNG chunks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/ImageSize.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view head(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto s = engine::render::SvgSize(head, error); !s && error.empty()) __builtin_trap();
    error.clear();
    if (auto p = engine::render::PngSize(head, error); !p && error.empty()) __builtin_trap();
    return 0;
}
