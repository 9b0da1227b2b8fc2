// The scenario script parser: every line of any text is either a command or one error naming its line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/app/Script.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Script script;
    auto errors =
        engine::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", script);
    for (auto& e : errors)
        if (e.message.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
