#pragma once
// Writing an output file (preferences, a state dump, a screenshot) without ever destroying what stands at its
// path: the bytes go to a temporary file beside the target, are flushed to disk, and the temporary file is
// renamed over the target. Only a regular file, or a path where nothing exists yet, is replaced; a symbolic
// link is followed to the file it names, which is then replaced the same way (the link stays a link). A
// folder, a FIFO, a device or a socket at the path is refused: renaming over `/dev/null` would replace the
// system's node, and opening a FIFO would block.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct WriteTarget {
    std::filesystem::path path;  // the file that will be replaced (the end of a symlink chain)
    std::string error;           // empty when a write may go there
};

// Where a write to `target` would land, or why it may not.
WriteTarget ResolveWriteTarget(const std::filesystem::path& target);

// Fills the temporary file at the path it is given; returns the problem, or an empty string.
using FillTempFile = std::function<std::string(const std::filesystem::path& temp)>;
// Runs after the temporary file is complete and flushed, before the rename: false abandons the write
// (fault-injection tests).
using BeforeReplace = std::function<bool()>;

// Replaces `target` with what `fill` writes. Missing folders are created. Returns an empty string on success,
// otherwise the reason ("<path>: ..."); on failure the old file is untouched and no temporary file is left.
std::string ReplaceFile(const std::filesystem::path& target, const FillTempFile& fill,
                        const BeforeReplace& beforeReplace = {});
std::string ReplaceFile(const std::filesystem::path& target, std::string_view bytes,
                        const BeforeReplace& beforeReplace = {});

}  // namespace engine
