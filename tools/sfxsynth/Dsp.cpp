/*
 * Applies effects and final levelling to a stereo bus, in place. The parsers turn a Node into
 * parameters with range limits; applyEcho and applyReverb then run sample by sample through
 * runOverBus, with delay lines that live for one call. normalise works on the bus as a whole: it
 * measures, scales, and limits the gain where peaks would pass the ceiling. When `wrap` is set,
 * the effects and the limiter alike treat the end of the bus as joined to its start.
 */
#include "tools/sfxsynth/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace sfxsynth {

namespace {

// Stateful effects on a looping bus run over the loop twice: the first pass fills the delay lines with the
// loop's own end, the second is kept, so the tail that spills over the seam is already in place at the start.
template <typename Process>
void runOverBus(Bus& bus, Process&& process) {
    const std::vector<float> inLeft = bus.left;
    const std::vector<float> inRight = bus.right;
    const int passes = bus.wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // `process` carries its delay state from one pass to the next, and only the last pass is
        // stored. A loop of 1000 frames makes 2000 calls and keeps the results of the last 1000.
        const bool keep = pass == passes - 1;
        for (std::size_t i = 0; i < bus.frames(); ++i) {
            float l = inLeft[i];
            float r = inRight[i];
            process(l, r);
            if (keep) {
                bus.left[i] = l;
                bus.right[i] = r;
            }
        }
    }
}

// Ring buffer in which read() gives the value written `length` writes ago, or zero before that.
// Call read() before write() in each step, since write() replaces that very slot and moves on. The
// length is raised to at least 1, because the index is taken modulo the size.
class DelayLine {
  public:
    explicit DelayLine(std::size_t length) : buffer_(std::max<std::size_t>(length, 1), 0.f) {}
    float read() const { return buffer_[pos_]; }
    void write(float v) {
        buffer_[pos_] = v;
        pos_ = (pos_ + 1) % buffer_.size();
    }

  private:
    std::vector<float> buffer_;
    std::size_t pos_ = 0;
};

// Feedback comb with a low-pass in its loop, so each round trip comes back duller. The output is
// the delayed sample, hence silent for the first `length` calls. With damp 0 the feedback is
// unfiltered; with damp 1 store_ stays at zero and nothing recirculates.
class Comb {
  public:
    Comb(std::size_t length, float feedback, float damp) : line_(length), feedback_(feedback), damp_(damp) {}
    float process(float in) {
        float out = line_.read();
        store_ = out * (1.f - damp_) + store_ * damp_;
        line_.write(in + store_ * feedback_);
        return out;
    }

  private:
    DelayLine line_;
    float feedback_;
    float damp_;
    float store_ = 0.f;
};

// Smears a sound in time: an impulse of 1 comes out as -1 at once, 1 after `length` samples, then
// 0.5, 0.25 and so on.
class Allpass {
  public:
    explicit Allpass(std::size_t length) : line_(length) {}
    float process(float in) {
        float delayed = line_.read();
        line_.write(in + delayed * 0.5f);
        return delayed - in;
    }

  private:
    DelayLine line_;
};

// Amplitude decibels: 0 gives 1, -20 gives 0.1, and -6 gives about 0.5.
double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace

EchoParams parseEcho(const Node& node, double secondsPerBeat) {
    node.requireObject();
    EchoParams p;
    // `beats` counts only when a tempo is known: 0.75 beats at 0.5 seconds per beat is a delay of
    // 0.375 seconds.
    if (secondsPerBeat > 0 && node.has("beats")) {
        p.seconds = node.number("beats", 0.0625, 16.0) * secondsPerBeat;
    } else {
        p.seconds = node.number("time", 0.005, 4.0);
    }
    // The limit stays below 1 so that each repeat is weaker than the one before and the echo dies
    // out.
    p.feedback = node.number("feedback", p.feedback, 0.0, 0.95);
    p.mix = node.number("mix", p.mix, 0.0, 1.0);
    p.damp = node.number("damp", p.damp, 0.0, 0.95);
    node.rejectUnknown();
    return p;
}

ReverbParams parseReverb(const Node& node) {
    node.requireObject();
    ReverbParams p;
    p.size = node.number("size", p.size, 0.0, 1.0);
    p.damp = node.number("damp", p.damp, 0.0, 1.0);
    node.rejectUnknown();
    return p;
}

void applyEcho(Bus& bus, const EchoParams& params) {
    const auto length = static_cast<std::size_t>(std::llround(params.seconds * kSampleRate));
    DelayLine left(length);
    DelayLine right(length);
    float lowLeft = 0.f;
    float lowRight = 0.f;
    const auto feedback = static_cast<float>(params.feedback);
    const auto mix = static_cast<float>(params.mix);
    const auto keep = static_cast<float>(1.0 - params.damp);
    runOverBus(bus, [&](float& l, float& r) {
        float el = left.read();
        float er = right.read();
        // One-pole low-pass on the feedback path only: the first repeat is heard unfiltered and
        // each later one has passed the filter once more. With damp 0, `keep` is 1 and the filter
        // does nothing.
        lowLeft += keep * (el - lowLeft);
        lowRight += keep * (er - lowRight);
        left.write(l + lowLeft * feedback);
        right.write(r + lowRight * feedback);
        l += el * mix;
        r += er * mix;
    });
}

// Replaces the bus with the reverberated signal alone; the dry sound is not mixed back in, so a
// caller who wants it must keep a copy.
void applyReverb(Bus& bus, const ReverbParams& params) {
    // Mutually prime delay lengths keep the echo density even; the right side is offset for width.
    constexpr std::array<std::size_t, 6> kCombs{1116, 1277, 1356, 1491, 1557, 1617};
    constexpr std::array<std::size_t, 3> kAllpasses{556, 441, 341};
    constexpr std::size_t kStereoOffset = 23;
    // Size 0 to 1 maps to a feedback of 0.7 to 0.98, below 1 so that the tail decays.
    const auto feedback = static_cast<float>(0.7 + 0.28 * params.size);
    const auto damp = static_cast<float>(params.damp);
    std::vector<Comb> combsLeft;
    std::vector<Comb> combsRight;
    for (std::size_t c : kCombs) {
        combsLeft.emplace_back(c, feedback, damp);
        combsRight.emplace_back(c + kStereoOffset, feedback, damp);
    }
    std::vector<Allpass> allLeft;
    std::vector<Allpass> allRight;
    for (std::size_t a : kAllpasses) {
        allLeft.emplace_back(a);
        allRight.emplace_back(a + kStereoOffset);
    }
    constexpr float kInputGain = 0.05f;
    runOverBus(bus, [&](float& l, float& r) {
        // Both sides feed one mono input, scaled down because six recirculating combs are summed:
        // l = r = 1 enters as 0.1.
        const float in = (l + r) * kInputGain;
        float outL = 0.f;
        float outR = 0.f;
        for (auto& c : combsLeft) outL += c.process(in);
        for (auto& c : combsRight) outR += c.process(in);
        // The combs run side by side on the same input, while the allpasses run in series on their
        // sum.
        for (auto& a : allLeft) outL = a.process(outL);
        for (auto& a : allRight) outR = a.process(outR);
        l = outL;
        r = outR;
    });
}

Loudness parseLoudness(const Node& node, Loudness defaults) {
    node.requireObject();
    Loudness out = defaults;
    if (auto rms = node.find("rms_db")) out.rmsDb = rms->asNumber(-60.0, 0.0);
    out.peakDb = node.number("peak_db", defaults.peakDb, -60.0, 0.0);
    if (auto gain = node.find("gain_db")) {
        if (node.has("rms_db")) gain->fail("cannot be used together with rms_db");
        out.gainDb = gain->asNumber(-60.0, 60.0);
        // Clears an RMS target that came from the defaults, so the explicit gain is the one in
        // force.
        out.rmsDb.reset();
    }
    return out;
}

// Picks one scale: the fixed gain if set, else the RMS target, else the peak brought to the
// ceiling. With peak 0.5 and RMS 0.1, an RMS target of 0.5 gives scale 5 and a peak of 2.5, which
// the limiter below then has to bring down.
void normalise(Bus& bus, const Loudness& loudness) {
    const std::size_t n = bus.frames();
    if (n == 0) return;
    double peak = 0.0;
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        peak = std::max(
            {peak, std::abs(static_cast<double>(bus.left[i])), std::abs(static_cast<double>(bus.right[i]))});
        sumSquares +=
            static_cast<double>(bus.left[i]) * bus.left[i] + static_cast<double>(bus.right[i]) * bus.right[i];
    }
    const double rms = std::sqrt(sumSquares / (2.0 * static_cast<double>(n)));
    // Silence has no level to scale from, and leaving here avoids dividing by a zero peak or RMS.
    if (peak <= 0.0) return;
    const double ceiling = dbToGain(loudness.peakDb);
    double scale = ceiling / peak;
    if (loudness.gainDb) {
        scale = dbToGain(*loudness.gainDb);
    } else if (loudness.rmsDb) {
        scale = dbToGain(*loudness.rmsDb) / rms;
    }
    for (std::size_t i = 0; i < n; ++i) {
        bus.left[i] = static_cast<float>(bus.left[i] * scale);
        bus.right[i] = static_cast<float>(bus.right[i] * scale);
    }
    if (peak * scale <= ceiling) return;

    // Gain each sample needs, then the minimum over a window of +-hold, then the mean over +-hold of that.
    // Every value averaged at sample i is a minimum over a window containing i, so the mean never exceeds
    // what sample i needs: no overshoot, and the gain moves smoothly over ~20 ms.
    const auto hold = static_cast<std::int64_t>(std::min<std::size_t>(441, n / 4 + 1));
    const auto total = static_cast<std::int64_t>(n);
    // Padding of 2 * hold on each side, one hold for the minimum and one for the mean, so padded
    // index i stands for sample i - 2 * hold.
    const std::int64_t ext = total + 4 * hold;
    auto needAt = [&](std::int64_t j) -> double {
        if (j < 0 || j >= total) {
            if (!bus.wrap) return 1.0;
            // The double modulo also handles negative indices: with 1000 frames, -1 becomes 999.
            j = ((j % total) + total) % total;
        }
        const auto k = static_cast<std::size_t>(j);
        double m = std::max(std::abs(bus.left[k]), std::abs(bus.right[k]));
        return m > ceiling ? ceiling / m : 1.0;
    };
    std::vector<double> need(static_cast<std::size_t>(ext));
    for (std::int64_t i = 0; i < ext; ++i) need[static_cast<std::size_t>(i)] = needAt(i - 2 * hold);
    std::vector<double> minimum(static_cast<std::size_t>(ext), 1.0);
    std::deque<std::int64_t> window;
    // The deque holds indices whose needs rise from front to back, so the front is the minimum of
    // the last 2 * hold + 1 entries. Each index enters and leaves once, which keeps the pass
    // linear.
    for (std::int64_t i = 0; i < ext; ++i) {
        while (!window.empty() &&
               need[static_cast<std::size_t>(window.back())] >= need[static_cast<std::size_t>(i)]) {
            window.pop_back();
        }
        window.push_back(i);
        while (window.front() < i - 2 * hold) window.pop_front();
        // Storing at i - hold centres the window on its entry. The first and last `hold` entries
        // keep 1.0 and are not read by the averaging below.
        if (i >= 2 * hold)
            minimum[static_cast<std::size_t>(i - hold)] = need[static_cast<std::size_t>(window.front())];
    }
    // prefix[b] - prefix[a] is the sum of entries a to b - 1, so each mean costs one subtraction
    // whatever the window length.
    std::vector<double> prefix(static_cast<std::size_t>(ext) + 1, 0.0);
    for (std::int64_t i = 0; i < ext; ++i) {
        prefix[static_cast<std::size_t>(i) + 1] =
            prefix[static_cast<std::size_t>(i)] + minimum[static_cast<std::size_t>(i)];
    }
    for (std::int64_t j = 0; j < total; ++j) {
        // Padded index of sample j. With hold 2 and j = 0, c is 4 and the mean covers the five
        // entries 2 to 6.
        const std::int64_t c = j + 2 * hold;
        const double g =
            (prefix[static_cast<std::size_t>(c + hold + 1)] - prefix[static_cast<std::size_t>(c - hold)]) /
            static_cast<double>(2 * hold + 1);
        const auto k = static_cast<std::size_t>(j);
        bus.left[k] = static_cast<float>(bus.left[k] * g);
        bus.right[k] = static_cast<float>(bus.right[k] * g);
    }
}

}  // namespace sfxsynth
