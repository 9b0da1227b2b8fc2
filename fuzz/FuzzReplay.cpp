// The replay record as --replay reads it: any file is either a record or one message naming the file, the
// line and the field, and the options a record carries go through the same command-line parser as typed
// ones. Never a crash, a hang or an exception past the reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Options.h"
#include "engine/app/Replay.h"
#include "fuzz/QuietLog.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::WriteScratch("replay", "record.jsonl", data, size);
    std::string why;
    auto replay = engine::Replay::Load(file, why);
    if (!replay) {
        if (why.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    std::vector<std::string_view> args(replay->header().args.begin(), replay->header().args.end());
    (void)engine::ParseOptions(std::span<const std::string_view>(args));
    return 0;
}
