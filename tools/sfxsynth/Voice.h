#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/sfxsynth/Params.h"

namespace sfxsynth {

// Deterministic noise source: the same seed gives the same clip on every machine and every build.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(mix(seed)) {}
    static std::uint64_t mix(std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    }
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

  private:
    std::uint64_t state_;
};

inline std::uint64_t combineSeed(std::uint64_t seed, std::uint64_t salt) {
    return Rng::mix(seed ^ Rng::mix(salt));
}

// A start..end pair; a single number in JSON gives a constant.
struct Sweep {
    double from = 0;
    double to = 0;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };
// exp: even steps in pitch; linear: even steps in Hz; fast: most of the move early (zaps, drops);
// slow: most of the move late (risers).
enum class SlideCurve { Exp, Linear, Fast, Slow };

struct Adsr {
    double attack = 0.002;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;
    double curve = 2.0;  // exponent of the decay and release shapes; higher sounds more percussive
};

struct Voice {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    std::optional<Sweep> freq;  // absolute Hz; instruments without it follow the note
    Sweep pitch;                // semitones relative to the note (instruments only)
    SlideCurve slide = SlideCurve::Exp;
    double slideTime = -1;  // seconds; < 0: the whole gate
    double vibratoRate = 0;
    double vibratoDepth = 0;  // semitones
    double vibratoDelay = 0;
    Adsr adsr;
    double gain = 1;
    double start = 0;    // seconds after the trigger
    double length = -1;  // gate in seconds; < 0: the effect's remaining time or the note's gate
    std::optional<Sweep> lowpass;
    std::optional<Sweep> highpass;
    int filterOrder = 1;
    double drive = 0;
    int crushBits = 16;
    double crushRate = 0;  // Hz; 0: no sample-rate reduction
    int unison = 1;
    double detune = 0;  // cents of the outermost unison voice
    double spread = 0;  // stereo spread of the unison voices
    double pan = 0;
    double fmRatio = 0;
    Sweep fmIndex;
};

enum class VoiceUse { Effect, Instrument };

Voice parseVoice(const Node& node, VoiceUse use);

// Stereo accumulation buffer. A looping buffer wraps writes past its end to its start, so tails of notes
// near the end of a music loop ring on into the next repetition without a seam.
struct Bus {
    std::vector<float> left;
    std::vector<float> right;
    bool wrap = false;

    explicit Bus(std::size_t frames, bool wrapAround = false)
        : left(frames, 0.f), right(frames, 0.f), wrap(wrapAround) {}
    std::size_t frames() const { return left.size(); }
};

struct Trigger {
    double startSeconds = 0;
    double noteFreq = 261.625565;
    double gate = 0.1;
    double velocity = 1;
    double pan = 0;
    std::uint64_t seed = 1;
};

// Sounding time of a voice for a given gate (gate plus release).
double voiceSeconds(const Voice& voice, double gate);

void renderVoice(const Voice& voice, const Trigger& trigger, Bus& bus);

// Equal-power pan gains, normalised so that the centre has a gain of one on both sides.
void panGains(double pan, float& left, float& right);

}  // namespace sfxsynth
