#pragma once
// Reading how long a sound file lasts from its header alone, so that a clip has its length without an audio
// device (headless runs time their sounds by it).
#include <cstdint>
#include <span>
#include <string>

namespace engine {

struct AudioFileInfo {
    float length = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;
};

// A RIFF/WAVE file (PCM or float). False with `error` naming the missing or bad field.
bool ReadWavInfo(std::span<const uint8_t> bytes, AudioFileInfo& out, std::string& error);
// An Ogg Vorbis file: the rate from the identification header, the length from the last page's granule
// position.
bool ReadOggInfo(std::span<const uint8_t> bytes, AudioFileInfo& out, std::string& error);

}  // namespace engine
