#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

// Offline synthesiser for the game's sound effects and music loops. Every clip is described by a small JSON
// parameter file and rendered at build time, so the repository never carries audio binaries.
namespace sfxsynth {

inline constexpr int kSampleRate = 44100;

// Rendered audio: interleaved float samples in [-1, 1].
struct Clip {
    int channels = 1;
    std::vector<float> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
};

// A parameter that cannot be used. field() is the JSON path ("voices[0].wave"), detail() says what is wrong.
class ParamError : public std::runtime_error {
  public:
    ParamError(std::string field, std::string detail)
        : std::runtime_error("field '" + field + "': " + detail),
          field_(std::move(field)),
          detail_(std::move(detail)) {}
    const std::string& field() const { return field_; }
    const std::string& detail() const { return detail_; }

  private:
    std::string field_;
    std::string detail_;
};

// A parameter file that could not be read, parsed or rendered; what() is "FILE: problem".
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Renders a parsed parameter document ("kind": "effect" or "music"). Throws ParamError.
Clip render(const nlohmann::json& params);

// Reads, parses and renders one parameter file. Throws FileError naming the file (and the field).
Clip renderFile(const std::filesystem::path& file);

// 16-bit PCM RIFF/WAVE bytes at kSampleRate.
std::vector<std::uint8_t> encodeWav(const Clip& clip);

// Writes encodeWav(clip) to path. Throws FileError.
void writeWav(const std::filesystem::path& path, const Clip& clip);

}  // namespace sfxsynth
