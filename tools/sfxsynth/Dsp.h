#pragma once

#include <optional>
#include <vector>

#include "tools/sfxsynth/Voice.h"

namespace sfxsynth {

struct EchoParams {
    double seconds = 0.25;
    double feedback = 0.3;
    double mix = 0.3;
    double damp = 0.3;  // how much each repeat loses its highs
};

// Parses {"time"|"beats", "feedback", "mix", "damp"}; beats are converted with secondsPerBeat (> 0 allows
// beats).
EchoParams parseEcho(const Node& node, double secondsPerBeat);

struct ReverbParams {
    double size = 0.7;
    double damp = 0.4;
};

ReverbParams parseReverb(const Node& node);

// Adds a feedback echo to bus in place.
void applyEcho(Bus& bus, const EchoParams& params);

// Replaces bus with the reverberated (wet only) signal.
void applyReverb(Bus& bus, const ReverbParams& params);

struct Loudness {
    std::optional<double> rmsDb;   // target RMS level; otherwise the peak is set to peakDb
    std::optional<double> gainDb;  // a fixed gain instead of either, for comparing tracks or files by ear
    double peakDb = -1.0;          // ceiling that no sample exceeds
};

Loudness parseLoudness(const Node& node, Loudness defaults);

// Scales to the target loudness and then limits to the ceiling with a look-ahead gain curve that never lets a
// sample through above it. On a looping bus the gain curve wraps too, so the seam stays clean.
void normalise(Bus& bus, const Loudness& loudness);

}  // namespace sfxsynth
