#pragma once
// Reading how long a sound file lasts from its header alone, so that a clip has its length without an audio
// device (headless runs time their sounds by it).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioFileInfo {
    float length = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;
};

// A sound file read a window at a time: its length comes from a few headers, not from its megabytes of
// samples (those the mixer decodes itself when the sound first plays).
class AudioBytes {
  public:
    // False when the file cannot be opened.
    bool Open(const std::filesystem::path& file);
    uint64_t size() const { return size_; }
    // Up to `n` bytes from `at`: fewer at the end of the file (or where it cannot be read any further). Valid
    // until the next call.
    std::span<const uint8_t> At(uint64_t at, size_t n);

  private:
    std::ifstream in_;
    std::vector<uint8_t> window_;
    bool whole_ = false;  // a file of no known size (not a regular file) is read whole, once
    uint64_t size_ = 0;
};

// A RIFF/WAVE file (PCM or float). False with `error` naming the missing or bad field.
bool ReadWavInfo(AudioBytes& bytes, AudioFileInfo& out, std::string& error);
// An Ogg Vorbis file: the rate from the identification header, the length from the last page's granule
// position.
bool ReadOggInfo(AudioBytes& bytes, AudioFileInfo& out, std::string& error);

}  // namespace engine
