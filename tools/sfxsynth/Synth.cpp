/*
 * Turns a parameter document into a clip, and a clip into a WAV file. renderFile reads and parses
 * the whole text before render picks a renderer by "kind"; a ParamError raised on the way is
 * rethrown as a FileError with the file name in front. encodeWav builds the complete byte image in
 * memory, and writeWav puts it on disk.
 */
#include "tools/sfxsynth/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/assets/JsonText.h"
#include "tools/sfxsynth/Params.h"
#include "tools/sfxsynth/Render.h"

namespace sfxsynth {

Clip render(const nlohmann::json& params) {
    const Node root(params, "");
    root.requireObject();
    root.text("about", "");
    const std::string kind = root.text("kind");
    if (kind == "effect") return renderEffect(root);
    if (kind == "music") return renderMusic(root);
    throw ParamError("kind", "unknown kind '" + kind + "' (effect, music)");
}

Clip renderFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError(name + ": cannot open");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json params;
    if (std::string why; !engine::ParseJsonText(text.str(), params, why)) throw FileError(name + ": " + why);
    try {
        return render(params);
    } catch (const ParamError& e) {
        throw FileError(name + ": " + e.what());
    }
}

namespace {

// Low byte first, as RIFF requires, whatever the byte order of the machine.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The array type takes four letters plus the terminator, so a literal of another length does not
// compile; the terminator is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Clip& clip) {
    const auto channels = static_cast<std::uint32_t>(clip.channels);
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, channels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : clip.samples) {
        // Clamping before scaling keeps the narrowing to 16 bits from wrapping: 1.5 becomes 32767.
        // A sample of -0.5 becomes -16384, stored as 00 C0.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        put16(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return out;
}

void writeWav(const std::filesystem::path& path, const Clip& clip) {
    const auto bytes = encodeWav(clip);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError(path.string() + ": cannot write");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw FileError(path.string() + ": cannot write");
}

}  // namespace sfxsynth
