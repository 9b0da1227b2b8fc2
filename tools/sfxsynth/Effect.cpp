/*
 * Turns a JSON description of a single sound into a mono clip of fixed duration. Everything is
 * parsed and checked before any audio is rendered, so a bad parameter throws early. The voices are
 * then summed into one stereo bus, which passes through the optional echo, loudness scaling and an
 * end fade before being mixed down.
 */
#include <algorithm>
#include <cmath>

#include "tools/sfxsynth/Dsp.h"
#include "tools/sfxsynth/Render.h"

namespace sfxsynth {

Clip renderEffect(const Node& root) {
    const double duration = root.number("duration", 0.005, 30.0);
    const auto seed = static_cast<std::uint64_t>(root.integer("seed", 1, 0, 2147483647));
    const Node voicesNode = root.child("voices");
    if (voicesNode.size() == 0) voicesNode.fail("needs at least one voice");
    std::vector<Voice> voices;
    for (std::size_t i = 0; i < voicesNode.size(); ++i) {
        voices.push_back(parseVoice(voicesNode.element(i), VoiceUse::Effect));
        // Besides catching silent voices, this keeps duration - v.start positive when it is used
        // as the gate below.
        if (voices.back().start >= duration) {
            throw ParamError(voicesNode.element(i).path() + ".start",
                             "starts after the effect ends (duration " + formatNumber(duration) + " s)");
        }
    }
    std::optional<EchoParams> echo;
    // Passing 0.0 as the beat length rules out echo times given in beats, since an effect has no
    // tempo.
    if (auto e = root.find("echo")) echo = parseEcho(*e, 0.0);
    Loudness loudness{.rmsDb = std::nullopt, .peakDb = -1.0};
    if (auto m = root.find("master")) {
        loudness = parseLoudness(*m, loudness);
        m->rejectUnknown();
    }
    root.rejectUnknown();

    const auto frames = static_cast<std::size_t>(std::llround(duration * kSampleRate));
    Bus bus(frames);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const Voice& v = voices[i];
        Trigger trig;
        // A voice without its own length is held to the end: duration 2 and start 0.5 give a gate
        // of 1.5 s.
        trig.gate = v.length > 0 ? v.length : duration - v.start;
        trig.seed = combineSeed(seed, i);
        renderVoice(v, trig, bus);
    }
    if (echo) applyEcho(bus, *echo);
    normalise(bus, loudness);

    // A short fade keeps a tail cut by the duration from ending in a click.
    const std::size_t fade = std::min<std::size_t>(frames, kSampleRate / 250);
    // Runs backwards from the last sample, which gets gain 0. Fading after normalise only lowers
    // levels, so the ceiling still holds.
    for (std::size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        bus.left[frames - 1 - i] *= g;
        bus.right[frames - 1 - i] *= g;
    }

    Clip clip;
    clip.channels = 1;
    clip.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) clip.samples[i] = 0.5f * (bus.left[i] + bus.right[i]);
    return clip;
}

}  // namespace sfxsynth
