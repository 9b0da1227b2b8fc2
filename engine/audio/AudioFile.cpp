#include "engine/audio/AudioFile.h"

#include <cstring>

namespace engine {
namespace {

uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint64_t U64(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint64_t>(U32(b, at)) | static_cast<uint64_t>(U32(b, at + 4)) << 32;
}
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

}  // namespace

bool ReadWavInfo(std::span<const uint8_t> b, AudioFileInfo& out, std::string& error) {
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = U32(b, at + 4);
        size_t body = at + 8;
        if (Tag(b, at, "fmt ")) {
            if (size < 16 || body + 16 > b.size()) {
                error = "'fmt ' chunk is too short";
                return false;
            }
            out.channels = U16(b, body + 2);
            out.sampleRate = static_cast<int>(U32(b, body + 4));
            byteRate = U32(b, body + 8);
            if (out.channels == 0 || out.sampleRate == 0 || byteRate == 0) {
                error = "'fmt ' chunk has no channels, sample rate or byte rate";
                return false;
            }
            haveFmt = true;
        } else if (Tag(b, at, "data")) {
            if (!haveFmt) {
                error = "'data' chunk comes before the 'fmt ' chunk";
                return false;
            }
            // Writers that stream set the size to the maximum; what is in the file is what plays.
            uint64_t avail = b.size() - body;
            uint64_t bytes = size > avail ? avail : size;
            out.length = static_cast<float>(static_cast<double>(bytes) / byteRate);
            return true;
        }
        at = body + size + (size & 1u);  // chunks are padded to an even size
        if (at < body) break;            // a size that wraps around
    }
    error = haveFmt ? "no 'data' chunk" : "no 'fmt ' chunk";
    return false;
}

bool ReadOggInfo(std::span<const uint8_t> b, AudioFileInfo& out, std::string& error) {
    if (!Tag(b, 0, "OggS")) {
        error = "not an Ogg file";
        return false;
    }
    // The first page holds the Vorbis identification header: type 1, "vorbis", version, channels, rate.
    const size_t kPageHeader = 27;
    if (b.size() < kPageHeader) {
        error = "first page is cut short";
        return false;
    }
    size_t segments = b[26];
    size_t packet = kPageHeader + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || !Tag(b, packet + 1, "vorbis")) {
        error = "no Vorbis identification header";
        return false;
    }
    out.channels = b[packet + 11];
    out.sampleRate = static_cast<int>(U32(b, packet + 12));
    if (out.channels == 0 || out.sampleRate == 0) {
        error = "identification header has no channels or sample rate";
        return false;
    }
    // The last page's granule position is the number of samples in the stream.
    for (size_t at = b.size() >= kPageHeader ? b.size() - kPageHeader : 0;; --at) {
        if (Tag(b, at, "OggS") && at + kPageHeader <= b.size()) {
            uint64_t granule = U64(b, at + 6);
            if (granule != ~uint64_t{0}) {
                out.length = static_cast<float>(static_cast<double>(granule) / out.sampleRate);
                return true;
            }
        }
        if (at == 0) break;
    }
    error = "no page with a granule position";
    return false;
}

}  // namespace engine
