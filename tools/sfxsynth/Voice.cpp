/*
 * Turns a JSON voice description into sound added to a stereo bus. parseVoice fills a Voice with
 * range-checked values, and renderVoice plays it for one Trigger, computing pitch, oscillator,
 * filters, envelope, drive, crush and gain in that order for each sample of each unison copy. The
 * sweep and envelope helpers depend on their arguments alone; phases and filter memories are
 * locals of renderVoice, so nothing but the bus carries over between calls.
 */
#include "tools/sfxsynth/Voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sfxsynth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Highest cutoff the filters use, 19845 Hz; a larger one from the JSON is accepted and lowered in
// onePoleCoefficient.
constexpr double kNyquistGuard = 0.45 * kSampleRate;

Sweep parseSweep(const Node& node, double lo, double hi) {
    if (node.isArray()) {
        if (node.size() != 2) node.fail("must be a number or a [from, to] pair");
        return {node.element(0).asNumber(lo, hi), node.element(1).asNumber(lo, hi)};
    }
    double v = node.asNumber(lo, hi);
    return {v, v};
}

std::optional<Sweep> optionalSweep(const Node& parent, std::string_view key, double lo, double hi) {
    auto found = parent.find(key);
    if (!found) return std::nullopt;
    return parseSweep(*found, lo, hi);
}

Wave parseWave(const Node& node) {
    std::string name = node.asText();
    if (name == "sine") return Wave::Sine;
    if (name == "square") return Wave::Square;
    if (name == "saw") return Wave::Saw;
    if (name == "triangle") return Wave::Triangle;
    if (name == "noise") return Wave::Noise;
    node.fail("unknown waveform '" + name + "' (sine, square, saw, triangle, noise)");
}

SlideCurve parseSlide(const Node& node) {
    std::string name = node.asText();
    if (name == "exp") return SlideCurve::Exp;
    if (name == "linear") return SlideCurve::Linear;
    if (name == "fast") return SlideCurve::Fast;
    if (name == "slow") return SlideCurve::Slow;
    node.fail("unknown slide curve '" + name + "' (exp, linear, fast, slow)");
}

// Maps progress 0..1 to 0..1 with both ends fixed: at 0.5, Fast gives 0.875 and Slow 0.125. Exp
// and Linear pass through unchanged here and differ only in sweepAt.
double shapeSlide(SlideCurve curve, double x) {
    switch (curve) {
        case SlideCurve::Fast:
            return 1.0 - (1.0 - x) * (1.0 - x) * (1.0 - x);
        case SlideCurve::Slow:
            return x * x * x;
        default:
            return x;
    }
}

// Interpolates by ratio except for Linear: 100 to 400 Hz at the halfway point is 200 with Exp, 250
// with Linear and about 336 with Fast. An end at or below zero has no usable ratio, so it falls
// back to straight interpolation.
double sweepAt(const Sweep& s, SlideCurve curve, double x) {
    double k = shapeSlide(curve, std::clamp(x, 0.0, 1.0));
    if (curve == SlideCurve::Linear || s.from <= 0 || s.to <= 0) return s.from + (s.to - s.from) * k;
    return s.from * std::pow(s.to / s.from, k);
}

// Band-limited step correction; keeps square and saw from aliasing into whistles at high pitches.
double polyBlep(double t, double dt) {
    // Here t is the phase and dt its step per sample. Just after the wrap the correction climbs
    // from -1 to 0, and just before it from 0 to 1. With dt at 0 neither branch runs, so nothing
    // divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A zero attack skips the first branch, so the voice starts at full level and the division is
// never reached. With sustain 0.5 and curve 2, halfway through the decay gives 0.5 + 0.5 * 0.25 =
// 0.625.
double envelopeBeforeRelease(const Adsr& e, double t) {
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) {
        double x = t / e.decay;
        return e.sustain + (1.0 - e.sustain) * std::pow(1.0 - x, e.curve);
    }
    return e.sustain;
}

double envelopeAt(const Adsr& e, double gate, double t) {
    if (t < gate) return envelopeBeforeRelease(e, t);
    if (e.release <= 0) return 0.0;
    double x = (t - gate) / e.release;
    if (x >= 1.0) return 0.0;
    // The release starts from the level reached when the gate closed, not from sustain, so a short
    // gate makes no jump. Attack 0.1 with gate 0.05 releases from 0.5.
    return envelopeBeforeRelease(e, gate) * std::pow(1.0 - x, e.curve);
}

double onePoleCoefficient(double cutoff) {
    cutoff = std::clamp(cutoff, 1.0, kNyquistGuard);
    return 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
}

}  // namespace

void panGains(double pan, float& left, float& right) {
    // The clamp matters because renderVoice passes a sum of three pans. Pan -1 gives angle 0, so
    // left is about 1.414 and right 0.
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2);
    right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
}

Voice parseVoice(const Node& node, VoiceUse use) {
    node.requireObject();
    Voice v;
    v.wave = parseWave(node.child("wave"));
    v.duty = node.number("duty", 0.5, 0.01, 0.99);
    v.freq = optionalSweep(node, "freq", 1.0, 20000.0);
    if (use == VoiceUse::Instrument) {
        if (auto pitch = node.find("pitch")) v.pitch = parseSweep(*pitch, -48.0, 48.0);
    } else if (!v.freq && v.wave != Wave::Noise) {
        throw ParamError(node.path() + ".freq", "missing (every tone of an effect needs a frequency)");
    }
    if (auto slide = node.find("slide")) v.slide = parseSlide(*slide);
    // The default of -1 lies outside the accepted range and marks an absent key; renderVoice then
    // slides over the whole gate.
    v.slideTime = node.number("slide_time", -1.0, 0.0005, 60.0);
    if (auto vib = node.find("vibrato")) {
        vib->requireObject();
        v.vibratoRate = vib->number("rate", 0.0, 200.0);
        v.vibratoDepth = vib->number("depth", 0.0, 24.0);
        v.vibratoDelay = vib->number("delay", 0.0, 0.0, 30.0);
        vib->rejectUnknown();
    }
    if (auto env = node.find("adsr")) {
        env->requireObject();
        v.adsr.attack = env->number("attack", v.adsr.attack, 0.0, 30.0);
        v.adsr.decay = env->number("decay", v.adsr.decay, 0.0001, 30.0);
        v.adsr.sustain = env->number("sustain", v.adsr.sustain, 0.0, 1.0);
        v.adsr.release = env->number("release", v.adsr.release, 0.0, 30.0);
        v.adsr.curve = env->number("curve", v.adsr.curve, 0.25, 8.0);
        env->rejectUnknown();
    }
    v.gain = node.number("gain", 1.0, 0.0, 8.0);
    v.start = node.number("start", 0.0, 0.0, 60.0);
    v.length = node.number("length", -1.0, 0.0005, 60.0);
    v.lowpass = optionalSweep(node, "lowpass", 10.0, 22050.0);
    v.highpass = optionalSweep(node, "highpass", 10.0, 22050.0);
    v.filterOrder = node.integer("filter_order", 1, 1, 4);
    v.drive = node.number("drive", 0.0, 0.0, 50.0);
    if (auto crush = node.find("crush")) {
        crush->requireObject();
        // The defaults of 16 bits and rate 0 each switch their half of the effect off, so either
        // can be used alone.
        v.crushBits = crush->integer("bits", 16, 1, 16);
        v.crushRate = crush->number("rate", 0.0, 100.0, kSampleRate);
        crush->rejectUnknown();
    }
    v.unison = node.integer("unison", 1, 1, 8);
    v.detune = node.number("detune", 0.0, 0.0, 100.0);
    v.spread = node.number("spread", 0.0, 0.0, 1.0);
    v.pan = node.number("pan", 0.0, -1.0, 1.0);
    if (auto fm = node.find("fm")) {
        fm->requireObject();
        // The lower bound keeps a given ratio above zero, because renderVoice takes fmRatio > 0 as
        // the switch for FM.
        v.fmRatio = fm->number("ratio", 0.01, 32.0);
        v.fmIndex = parseSweep(fm->child("index"), 0.0, 50.0);
        fm->rejectUnknown();
    }
    node.rejectUnknown();
    return v;
}

// Leaves out voice.start, which delays the sound without lengthening it.
double voiceSeconds(const Voice& voice, double gate) {
    return gate + voice.adsr.release;
}

// Adds to the bus instead of overwriting it, so voices can be layered. It does not read v.length:
// the gate in the trigger has to be settled beforehand.
void renderVoice(const Voice& v, const Trigger& trig, Bus& bus) {
    const double gate = trig.gate;
    const double total = voiceSeconds(v, gate);
    const auto count = static_cast<std::int64_t>(std::ceil(total * kSampleRate));
    const auto first = static_cast<std::int64_t>(std::llround((trig.startSeconds + v.start) * kSampleRate));
    const auto busFrames = static_cast<std::int64_t>(bus.frames());
    // An empty bus must stop here, as the wrapping below takes a remainder by busFrames.
    if (busFrames == 0 || count <= 0) return;
    const double slideTime = v.slideTime > 0 ? v.slideTime : gate;
    // Dividing by the square root keeps loudness roughly steady as copies are added: four copies
    // play at half gain each.
    const double unisonGain = v.gain * trig.velocity / std::sqrt(static_cast<double>(v.unison));
    const double crushLevels = std::pow(2.0, v.crushBits - 1);

    // One generator serves all copies in turn, so an added or removed draw changes the noise and
    // start phases that follow.
    Rng rng(trig.seed);
    for (int u = 0; u < v.unison; ++u) {
        // Spreads the copies evenly over -1..1: three sit at -1, 0 and 1. A lone copy stays in the
        // centre, which also avoids dividing by zero.
        const double position = v.unison > 1 ? 2.0 * u / (v.unison - 1) - 1.0 : 0.0;
        const double detuneRatio = std::pow(2.0, position * v.detune / 1200.0);
        float gl = 1.f;
        float gr = 1.f;
        panGains(trig.pan + v.pan + position * v.spread, gl, gr);

        // Random start phases keep unison copies from beginning in step; a single copy starts at
        // 0.
        double phase = v.unison > 1 ? rng.unit() : 0.0;
        double fmPhase = 0.0;
        double held = rng.bipolar();
        double crushHeld = 0.0;
        // Starting at 1 makes the first sample get captured at once instead of playing the initial
        // zero.
        double crushPhase = 1.0;
        std::array<double, 4> lp{};
        std::array<double, 4> hp{};
        double lpCoef = 1.0;
        double hpCoef = 0.0;

        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t at = first + i;
            if (bus.wrap) {
                at %= busFrames;
                // The remainder keeps the sign of a negative position: on a 1000-frame bus, -5
                // becomes 995, while 1010 becomes 10.
                if (at < 0) at += busFrames;
            } else if (at >= busFrames) {
                break;
            }
            const double t = static_cast<double>(i) / kSampleRate;

            double f = 0.0;
            if (v.freq) {
                f = sweepAt(*v.freq, v.slide, t / slideTime);
            } else {
                // Interpolating semitones is already even in pitch, so Exp and Linear sound the
                // same here. A result of -12 halves the note frequency.
                double semis = v.pitch.from + (v.pitch.to - v.pitch.from) *
                                                  shapeSlide(v.slide, std::min(1.0, t / slideTime));
                f = trig.noteFreq * std::pow(2.0, semis / 12.0);
            }
            f *= detuneRatio;
            if (v.vibratoRate > 0 && t > v.vibratoDelay) {
                // The sine runs from the start of the voice, not from the end of the delay, so
                // this 50 ms fade prevents a pitch jump when vibrato sets in.
                double fade = std::min(1.0, (t - v.vibratoDelay) / 0.05);
                f *= std::pow(2.0, fade * v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
            }
            // Capped at half a cycle per sample, which also keeps the two polyBlep zones from
            // overlapping.
            const double dt = std::min(f / kSampleRate, 0.5);

            double pm = 0.0;
            if (v.fmRatio > 0) {
                double index = v.fmIndex.from + (v.fmIndex.to - v.fmIndex.from) * std::min(1.0, t / total);
                // The index is in radians and is divided by 2 pi because phases here count cycles.
                // Its sweep covers the release too, unlike the pitch slide.
                pm = index * std::sin(kTwoPi * fmPhase) / kTwoPi;
                fmPhase += f * v.fmRatio / kSampleRate;
                fmPhase -= std::floor(fmPhase);
            }
            double p = phase + pm;
            // Taking the floor also brings a negative phase into range: -0.25 becomes 0.75.
            p -= std::floor(p);

            double s = 0.0;
            switch (v.wave) {
                case Wave::Sine:
                    s = std::sin(kTwoPi * p);
                    break;
                case Wave::Square:
                    // The rising edge is at phase 0 and the falling one at duty; the second
                    // correction shifts the phase so that its own wrap falls on duty.
                    s = (p < v.duty ? 1.0 : -1.0) + polyBlep(p, dt) -
                        polyBlep(std::fmod(p + 1.0 - v.duty, 1.0), dt);
                    // Removes the constant offset of an uneven wave: duty 0.25 averages -0.5,
                    // which is subtracted.
                    s -= 2.0 * v.duty - 1.0;
                    break;
                case Wave::Saw:
                    s = 2.0 * p - 1.0 - polyBlep(p, dt);
                    break;
                case Wave::Triangle:
                    // This shape has no jumps, so it needs no polyBlep.
                    s = 1.0 - 4.0 * std::abs(p - 0.5);
                    break;
                case Wave::Noise:
                    // With a frequency, noise holds one value per cycle, renewed at the phase wrap
                    // below: 441 Hz keeps each for about 100 samples.
                    s = v.freq ? held : rng.bipolar();
                    break;
            }
            phase += dt;
            if (phase >= 1.0) {
                phase -= std::floor(phase);
                held = rng.bipolar();
            }

            // Cutoffs move slowly compared with the signal; refreshing them every few samples is inaudible.
            if ((i & 7) == 0) {
                // Sample 0 passes the test, so the coefficients are set before the filters first
                // use them.
                if (v.lowpass) lpCoef = onePoleCoefficient(sweepAt(*v.lowpass, SlideCurve::Exp, t / total));
                if (v.highpass) hpCoef = onePoleCoefficient(sweepAt(*v.highpass, SlideCurve::Exp, t / total));
            }
            if (v.lowpass) {
                for (int k = 0; k < v.filterOrder; ++k) {
                    lp[k] += lpCoef * (s - lp[k]);
                    s = lp[k];
                }
            }
            if (v.highpass) {
                for (int k = 0; k < v.filterOrder; ++k) {
                    hp[k] += hpCoef * (s - hp[k]);
                    // Each stage tracks the low part and subtracts it, leaving the highs for the
                    // next stage.
                    s -= hp[k];
                }
            }

            // Applied before the drive, so quiet parts of a note distort less than loud ones.
            s *= envelopeAt(v.adsr, gate, t);
            // Dividing by tanh(drive) keeps an input of 1 at 1.
            if (v.drive > 0) s = std::tanh(s * v.drive) / std::tanh(v.drive);
            if (v.crushRate > 0) {
                // Sample and hold: a rate of 11025 adds 0.25 per sample, so every fourth sample is
                // captured.
                crushPhase += v.crushRate / kSampleRate;
                if (crushPhase >= 1.0) {
                    crushPhase -= std::floor(crushPhase);
                    crushHeld = s;
                }
                s = crushHeld;
            }
            // With 4 bits there are 8 steps per unit, so 0.3 becomes 0.25.
            if (v.crushBits < 16) s = std::round(s * crushLevels) / crushLevels;
            s *= unisonGain;

            bus.left[static_cast<std::size_t>(at)] += static_cast<float>(s) * gl;
            bus.right[static_cast<std::size_t>(at)] += static_cast<float>(s) * gr;
        }
    }
}

}  // namespace sfxsynth
