/*
 * Works out the duration, sample rate and channel count of WAV and Ogg Vorbis files without
 * decoding samples. AudioBytes hands out windows of an opened file, and the two Read functions
 * parse them with the little-endian helpers and Tag, setting `error` whenever they return false.
 * Windows share one buffer, so values must be copied out of a span before the next At call. Before
 * a successful Open the size is 0 and every window is empty.
 */
#include "engine/audio/AudioFile.h"

#include <cstring>
#include <iterator>
#include <optional>

namespace engine {
namespace {

// No bounds check here: the caller must know that at + 4 bytes exist. Building the value byte by
// byte makes the result independent of the host's byte order.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Low byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint64_t U64(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint64_t>(U32(b, at)) | static_cast<uint64_t>(U32(b, at + 4)) << 32;
}
// Compares without the terminating zero, and a tag that would run past the end is simply no match.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

constexpr size_t kPageHeader = 27;
// The largest Ogg page: its header, 255 lacing values and 255 segments of 255 bytes.
constexpr size_t kMaxPage = kPageHeader + 255 + 255 * 255;

// The granule position of the last page that has one, looking back from the end of `b`.
std::optional<uint64_t> LastGranule(std::span<const uint8_t> b) {
    // Starts at the last place where a whole header fits; a shorter span starts at 0. The index is
    // unsigned, so the exit test sits in the body, before the decrement could wrap below 0.
    for (size_t at = b.size() >= kPageHeader ? b.size() - kPageHeader : 0;; --at) {
        if (Tag(b, at, "OggS") && at + kPageHeader <= b.size()) {
            uint64_t granule = U64(b, at + 6);
            // All bits set marks a page on which no packet ends, so the search goes on to an
            // earlier page.
            if (granule != ~uint64_t{0}) return granule;
        }
        if (at == 0) return std::nullopt;
    }
}

}  // namespace

bool AudioBytes::Open(const std::filesystem::path& file) {
    in_.open(file, std::ios::binary);
    if (!in_) return false;
    std::error_code ec;
    size_ = std::filesystem::file_size(file, ec);
    if (ec) {
        // Without a size from the file system, the bytes read become both the content and the
        // size.
        window_.assign(std::istreambuf_iterator<char>(in_), std::istreambuf_iterator<char>());
        size_ = window_.size();
        whole_ = true;
    }
    return true;
}

std::span<const uint8_t> AudioBytes::At(uint64_t at, size_t n) {
    // Must come before the subtraction below, which would wrap for a position past the end.
    if (at >= size_) return {};
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - at));
    // The window holds the whole file here, so it must not be resized or refilled.
    if (whole_) return std::span<const uint8_t>(window_).subspan(static_cast<size_t>(at), n);
    window_.resize(n);
    // An earlier short read leaves the stream in a failed state, in which the seek and the read
    // would do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(n));
    // Cuts the span to what was really read, so callers detect a short read by its size.
    return std::span<const uint8_t>(window_).first(
        static_cast<size_t>(std::max<std::streamsize>(0, in_.gcount())));
}

// Walks the chunks from byte 12 until 'data' is found, skipping unknown ones. `out` may be partly
// filled when this returns false.
bool ReadWavInfo(AudioBytes& f, AudioFileInfo& out, std::string& error) {
    const uint64_t fileSize = f.size();
    const auto riff = f.At(0, 12);
    if (riff.size() < 12 || !Tag(riff, 0, "RIFF") || !Tag(riff, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false;
    uint32_t byteRate = 0;
    uint64_t at = 12;
    while (at + 8 <= fileSize) {
        const auto chunk = f.At(at, 8);
        if (chunk.size() < 8) break;
        // Copied now, because reading the 'fmt ' body reuses the window that `chunk` points into.
        uint32_t size = U32(chunk, 4);
        uint64_t body = at + 8;
        if (Tag(chunk, 0, "fmt ")) {
            const auto fmt = size < 16 ? std::span<const uint8_t>{} : f.At(body, 16);
            if (fmt.size() < 16) {
                error = "'fmt ' chunk is too short";
                return false;
            }
            out.channels = U16(fmt, 2);
            out.sampleRate = static_cast<int>(U32(fmt, 4));
            byteRate = U32(fmt, 8);
            // The byte rate is the divisor for the length below, so zero has to be refused here.
            if (out.channels == 0 || out.sampleRate == 0 || byteRate == 0) {
                error = "'fmt ' chunk has no channels, sample rate or byte rate";
                return false;
            }
            haveFmt = true;
        } else if (Tag(chunk, 0, "data")) {
            if (!haveFmt) {
                error = "'data' chunk comes before the 'fmt ' chunk";
                return false;
            }
            // Writers that stream set the size to the maximum; what is in the file is what plays.
            uint64_t avail = fileSize - body;
            uint64_t bytes = size > avail ? avail : size;
            // For example, 88200 bytes at 176400 bytes per second last 0.5 seconds.
            out.length = static_cast<float>(static_cast<double>(bytes) / byteRate);
            return true;
        }
        // The sum is 64-bit, so a huge 32-bit size cannot wrap it. A 5-byte chunk with its body at
        // 20 is followed by one at 26.
        at = body + size + (size & 1u);  // chunks are padded to an even size
    }
    error = haveFmt ? "no 'data' chunk" : "no 'fmt ' chunk";
    return false;
}

bool ReadOggInfo(AudioBytes& f, AudioFileInfo& out, std::string& error) {
    // The first page holds the Vorbis identification header: type 1, "vorbis", version, channels, rate.
    const auto b = f.At(0, kPageHeader + 255 + 16);
    if (!Tag(b, 0, "OggS")) {
        error = "not an Ogg file";
        return false;
    }
    // The tag check proved only four bytes; the segment count is the header's last byte, at index
    // 26.
    if (b.size() < kPageHeader) {
        error = "first page is cut short";
        return false;
    }
    size_t segments = b[26];
    // The packet follows one lacing byte per segment: with a single segment it starts at 27 + 1 =
    // 28.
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
    // The last page's granule position is the number of samples in the stream. The last page starts within
    // the last page-size bytes; only a file whose end holds no granule position is searched whole.
    const uint64_t tail = f.size() > kMaxPage ? f.size() - kMaxPage : 0;
    // `b` is invalid from here on. A 100000-byte file is searched from 100000 - 65307 = 34693.
    std::optional<uint64_t> granule = LastGranule(f.At(tail, static_cast<size_t>(f.size() - tail)));
    if (!granule && tail > 0) granule = LastGranule(f.At(0, static_cast<size_t>(f.size())));
    if (granule) {
        // 441000 samples at 44100 Hz give 10 seconds.
        out.length = static_cast<float>(static_cast<double>(*granule) / out.sampleRate);
        return true;
    }
    error = "no page with a granule position";
    return false;
}

}  // namespace engine
