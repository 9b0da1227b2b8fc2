#pragma once
// The state dump that scenario scripts query and `dump` writes. The engine's keys:
//   "frame"      frames run so far
//   "timeScale"  the global time scale
//   "prefs"      every key of the preference store
//   "buttons"    every active button, keyed by node name: {"path", "label", "interactable"}; a second active
//                button of the same name is keyed "Name#2", a third "Name#3", in tree order
//   "audio"      {"listenerVolume"}
// then whatever the application's hook adds (it may add to "audio" too).
//
// Numbers are written the same way on every run: a real number is rounded to single precision (what the
// engine computes in) and printed in its shortest exact form, and a whole real number is written as an
// integer. Keys come sorted. So the same seed and the same script give the same file, byte for byte.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

using DumpHook = std::function<void(nlohmann::json&)>;

// The dump of the current state, with numbers already in their written form. With `only` given, what lies
// under that top-level key is all that is wanted (a script's condition looks at one key, every frame): the
// engine builds only that part of its own, and a hook may leave out its costly parts too (see DumpWants); the
// wanted part is the same as in the whole dump.
nlohmann::json BuildDump(const DumpHook& hook, std::string_view only = {});
// While a dump is being built: whether the part under top-level `key` is wanted (always, for a whole dump).
bool DumpWants(std::string_view key);
// Rounds every real number in `j` as described above.
void NormalizeNumbers(nlohmann::json& j);
// The text written to files: two-space indentation and a final newline.
std::string FormatDump(const nlohmann::json& j);
// Writes atomically, and only to a regular file or a new path (see engine/platform/FileWrite.h); returns the
// problem, or an empty string.
std::string WriteTextFile(const std::filesystem::path& file, const std::string& text);

}  // namespace engine
