/*
 * Turns a JSON song description into a loop whose length depends on tempo, beats per bar and bars.
 * Parsing comes first: instruments are collected into a map, each track's patterns become lists of
 * timed events, and its sequence lays those events out on one beat axis that must fill the loop.
 * Rendering then warps beats for swing, converts them to seconds, triggers the instrument's voices
 * into a bus per track, and mixes the buses with an optional shared reverb before normalising.
 * Events hold raw pointers into the instrument map, so the map must stay alive until rendering is
 * done.
 */
#include <charconv>
#include <cmath>
#include <map>

#include "tools/sfxsynth/Dsp.h"
#include "tools/sfxsynth/Render.h"

namespace sfxsynth {

namespace {

struct Instrument {
    std::vector<Voice> voices;
    // Multiplied into the velocity of each trigger rather than applied to the rendered samples.
    double gain = 1.0;
    double gridFreq = 261.625565;  // pitch used when a step grid triggers it
};

// One note, chord or grid hit. Its beat counts from the start of the pattern while it sits in a
// Pattern, and from the start of the loop once parseTrack has copied it into a Track.
struct Event {
    double beat = 0;
    double length = 0;
    std::vector<double> freqs;
    double velocity = 1;
    const Instrument* instrument = nullptr;
};

struct Pattern {
    // Full length including rests, so it can reach past the end of the last event; parseTrack
    // advances by this value between repeats.
    double beats = 0;
    std::vector<Event> events;
};

struct Track {
    double gain = 1;
    double pan = 0;
    // Fraction of a note's swung length for which it is held; voices with a length of their own
    // ignore it.
    double gate = 0.9;
    double reverbSend = 0;
    std::optional<EchoParams> echo;
    std::vector<Event> events;
};

// The casts to unsigned char matter because std::isspace is undefined for negative char values,
// which non-ASCII text can produce.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Returns views into s, so the text behind it must outlive the result. Adjacent separators yield
// empty pieces: "a,,b" split on "," gives "a", "" and "b", and an empty input gives one empty
// piece.
std::vector<std::string_view> split(std::string_view s, std::string_view separators) {
    std::vector<std::string_view> out;
    std::size_t begin = 0;
    // Running one past the last character flushes the final piece; the end test comes first so
    // that s[i] is not read there.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
            out.push_back(s.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return out;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::string_view w : split(s, " \t\n")) {
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

// "C4", "F#3", "Bb5" -> MIDI note number (A4 = 69).
std::optional<int> parseNoteName(std::string_view s) {
    static constexpr std::string_view kLetters = "CDEFGAB";
    // Semitones above C, index for index with kLetters.
    static constexpr int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    if (s.size() < 2) return std::nullopt;
    const auto letter = kLetters.find(s[0]);
    if (letter == std::string_view::npos) return std::nullopt;
    int note = kSemitones[letter];
    std::size_t i = 1;
    // Accidentals stack, so "F##3" is accepted. Only a lower-case b is a flat; an upper-case B is
    // the note letter.
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) note += s[i] == '#' ? 1 : -1;
    int octave = 0;
    const auto rest = s.substr(i);
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), octave);
    // The octave must use up all the remaining text, so "C4x" and a bare "C#" are both rejected.
    if (ec != std::errc() || end != rest.data() + rest.size() || octave < -1 || octave > 9)
        return std::nullopt;
    // C4 gives 12 * 5 + 0 = 60, and Bb5 gives 12 * 6 + 10 = 82. Accidentals may cross the octave:
    // Cb4 is 59.
    return 12 * (octave + 1) + note;
}

// Equal temperament: 12 semitones double the frequency, so 69 gives 440 Hz, 81 gives 880 Hz and 60
// gives about 261.63 Hz, the default gridFreq.
double midiToFreq(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// "4" quarter, "8" eighth, "4." dotted quarter, "8t" eighth triplet, "2+8" tied; in beats (quarter notes).
std::optional<double> parseDuration(std::string_view s) {
    double total = 0;
    // Tied parts are summed, each with its own suffix: "2+8" is 2 + 0.5 = 2.5 beats, "4." is 1.5
    // and "8t" is 0.5 * 2/3, about 0.333. An empty part, as in "4+", makes the whole duration
    // invalid.
    for (std::string_view part : split(s, "+")) {
        double factor = 1.0;
        if (!part.empty() && part.back() == '.') {
            factor = 1.5;
            part.remove_suffix(1);
        } else if (!part.empty() && part.back() == 't') {
            factor = 2.0 / 3.0;
            part.remove_suffix(1);
        }
        int division = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), division);
        if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return std::nullopt;
        if (division != 1 && division != 2 && division != 4 && division != 8 && division != 16 &&
            division != 32) {
            return std::nullopt;
        }
        total += 4.0 / division * factor;
    }
    return total;
}

// Places items one after another, each starting where the previous one ended, with p.beats as the
// running position. A "|" separates items just as a comma does, so bar lines are not checked
// against the meter.
Pattern parseNotePattern(const Node& node, const Instrument& instrument, int transpose) {
    Pattern p;
    // Needs to be a named local: the views made by split and words below point into it.
    const std::string text = node.asText();
    int index = 0;
    for (std::string_view raw : split(text, ",|")) {
        std::string_view item = trim(raw);
        // Skipping blanks allows ", |" side by side or a trailing comma, and keeps them out of the
        // item number shown in errors.
        if (item.empty()) continue;
        ++index;
        auto complain = [&](const std::string& what) {
            return ParamError(node.path(),
                              "item " + std::to_string(index) + " '" + std::string(item) + "': " + what);
        };
        const auto tokens = words(item);
        if (tokens.size() < 2 || tokens.size() > 3) throw complain("expected 'NOTE DURATION [VELOCITY]'");
        const auto beats = parseDuration(tokens[1]);
        if (!beats)
            throw complain("unknown duration '" + std::string(tokens[1]) +
                           "' (1, 2, 4, 8, 16, 32, with . or t)");
        Event e;
        e.beat = p.beats;
        e.length = *beats;
        e.instrument = &instrument;
        if (tokens.size() == 3) {
            auto [end, ec] =
                std::from_chars(tokens[2].data(), tokens[2].data() + tokens[2].size(), e.velocity);
            if (ec != std::errc() || end != tokens[2].data() + tokens[2].size() || e.velocity < 0 ||
                e.velocity > 1) {
                throw complain("velocity must be a number between 0 and 1");
            }
        }
        // Time advances before the rest check, so a rest takes up its duration without creating an
        // event. "C4 4, - 8, E4 8" puts notes at beats 0 and 1.5 and lasts 2 beats.
        p.beats += *beats;
        if (tokens[0] == "-") continue;
        // Notes joined by "+" form a chord: one event with several frequencies that share timing
        // and velocity.
        for (std::string_view name : split(tokens[0], "+")) {
            auto midi = parseNoteName(name);
            if (!midi)
                throw complain("unknown note '" + std::string(name) +
                               "' (like C4, F#3, Bb5, or - for a rest)");
            e.freqs.push_back(midiToFreq(*midi + transpose));
        }
        p.events.push_back(std::move(e));
    }
    // Every accepted duration is positive, so this catches text with no items at all; a pattern
    // made only of rests has a length and passes.
    if (p.beats <= 0) node.fail("has no notes");
    return p;
}

// Reads each member as a row named after an instrument, one character per step. All rows start at
// beat 0 and must have the same number of steps, because that shared count sets the pattern's
// length.
Pattern parseGridPattern(const Node& node, const std::map<std::string, Instrument>& instruments,
                         int stepsPerBeat) {
    Pattern p;
    // Empty until the first row has been read; later rows are compared with it.
    std::optional<std::size_t> steps;
    for (const std::string& name : node.keys()) {
        if (!name.empty() && name[0] == '_') continue;
        const Node row = node.child(name);
        auto found = instruments.find(name);
        if (found == instruments.end()) row.fail("unknown instrument '" + name + "'");
        std::size_t step = 0;
        for (char c : row.asText()) {
            // Spacing characters take no time: "x... x..." has 8 steps, not 9.
            if (c == ' ' || c == '|') continue;
            double velocity = 0;
            switch (c) {
                case 'X':
                    velocity = 1.0;
                    break;
                case 'x':
                    velocity = 0.8;
                    break;
                case 'o':
                    velocity = 0.45;
                    break;
                case '.':
                case '-':
                    break;
                default:
                    row.fail(std::string("unknown step '") + c + "' (X accent, x hit, o ghost, . or - rest)");
            }
            if (velocity > 0) {
                Event e;
                // The cast avoids integer division: step 6 at 4 steps per beat is beat 1.5, not 1.
                e.beat = static_cast<double>(step) / stepsPerBeat;
                e.length = 1.0 / stepsPerBeat;
                e.freqs = {found->second.gridFreq};
                e.velocity = velocity;
                e.instrument = &found->second;
                p.events.push_back(std::move(e));
            }
            ++step;
        }
        if (steps && *steps != step) {
            row.fail("has " + std::to_string(step) + " steps but the other rows have " +
                     std::to_string(*steps));
        }
        steps = step;
    }
    if (!steps || *steps == 0) node.fail("has no steps");
    p.beats = static_cast<double>(*steps) / stepsPerBeat;
    node.rejectUnknown();
    return p;
}

// Builds the map that events point into. std::map keeps its elements at fixed addresses, so
// pointers to them survive later insertions.
std::map<std::string, Instrument> parseInstruments(const Node& node) {
    std::map<std::string, Instrument> out;
    for (const std::string& name : node.keys()) {
        if (!name.empty() && name[0] == '_') continue;
        const Node inst = node.child(name);
        inst.requireObject();
        Instrument instrument;
        const Node voices = inst.child("voices");
        if (voices.size() == 0) voices.fail("needs at least one voice");
        for (std::size_t i = 0; i < voices.size(); ++i) {
            instrument.voices.push_back(parseVoice(voices.element(i), VoiceUse::Instrument));
        }
        instrument.gain = inst.number("gain", 1.0, 0.0, 8.0);
        if (auto note = inst.find("note")) {
            auto midi = parseNoteName(note->asText());
            if (!midi) note->fail("unknown note '" + note->asText() + "'");
            instrument.gridFreq = midiToFreq(*midi);
        }
        inst.rejectUnknown();
        out.emplace(name, std::move(instrument));
    }
    node.rejectUnknown();
    return out;
}

// Parses a track's settings, then its patterns, then expands the sequence into one flat event
// list. Patterns must come before the sequence, which looks them up by name.
Track parseTrack(const Node& node, const std::map<std::string, Instrument>& instruments, double loopBeats,
                 double secondsPerBeat) {
    node.requireObject();
    Track track;
    // The result is dropped on purpose; the call checks that the name is text and marks it as
    // used, so rejectUnknown accepts it.
    node.text("name", "");
    track.gain = node.number("gain", 1.0, 0.0, 8.0);
    track.pan = node.number("pan", 0.0, -1.0, 1.0);
    track.gate = node.number("gate", 0.9, 0.05, 1.0);
    track.reverbSend = node.number("reverb", 0.0, 0.0, 2.0);
    const int transpose = node.integer("transpose", 0, -36, 36);
    const int stepsPerBeat = node.integer("steps_per_beat", 4, 1, 16);
    if (auto echo = node.find("echo")) track.echo = parseEcho(*echo, secondsPerBeat);

    // May stay null: grid rows name their own instruments, so only patterns written as notes
    // require one.
    const Instrument* instrument = nullptr;
    std::optional<Node> instrumentNode = node.find("instrument");
    if (instrumentNode) {
        auto found = instruments.find(instrumentNode->asText());
        if (found == instruments.end())
            instrumentNode->fail("unknown instrument '" + instrumentNode->asText() + "'");
        instrument = &found->second;
    }

    const Node patternsNode = node.child("patterns");
    std::map<std::string, Pattern> patterns;
    for (const std::string& name : patternsNode.keys()) {
        if (!name.empty() && name[0] == '_') continue;
        const Node pattern = patternsNode.child(name);
        if (pattern.isString()) {
            if (!instrument) {
                throw ParamError(node.path() + ".instrument",
                                 "missing (pattern '" + name + "' is written as notes)");
            }
            patterns.emplace(name, parseNotePattern(pattern, *instrument, transpose));
        } else if (pattern.isObject()) {
            patterns.emplace(name, parseGridPattern(pattern, instruments, stepsPerBeat));
        } else {
            pattern.fail("must be a string of notes or an object of step rows");
        }
    }
    patternsNode.rejectUnknown();

    const Node sequence = node.child("sequence");
    const std::string order = sequence.asText();
    double beat = 0;
    // With A lasting 4 beats and B lasting 8, "A*2 B" places A at 0 and 4 and B at 8, for a total
    // of 16.
    for (std::string_view word : words(order)) {
        std::string_view name = word;
        int repeats = 1;
        if (auto star = word.find('*'); star != std::string_view::npos) {
            name = word.substr(0, star);
            auto count = word.substr(star + 1);
            auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), repeats);
            if (ec != std::errc() || end != count.data() + count.size() || repeats < 1 || repeats > 256) {
                sequence.fail("bad repeat count in '" + std::string(word) + "'");
            }
        }
        auto found = patterns.find(std::string(name));
        if (found == patterns.end()) sequence.fail("unknown pattern '" + std::string(name) + "'");
        for (int r = 0; r < repeats; ++r) {
            // Copied by value because the same pattern can be placed again at another beat.
            for (Event e : found->second.events) {
                e.beat += beat;
                track.events.push_back(std::move(e));
            }
            beat += found->second.beats;
        }
    }
    // The tolerance absorbs rounding from sums of fractions such as triplets.
    if (std::abs(beat - loopBeats) > 1e-6) {
        sequence.fail("lasts " + formatNumber(beat) + " beats but the loop is " + formatNumber(loopBeats) +
                      " beats (bars x beats_per_bar)");
    }
    node.rejectUnknown();
    return track;
}

// Swing delays every second subdivision; the warp is continuous and keeps beat boundaries fixed, so note
// lengths shrink or grow with it and the loop length never changes.
double swingBeat(double beat, double swing, double unit) {
    if (swing <= 0) return beat;
    // With unit 0.5 and swing 0.5, beat 0.5 moves to 0.75, while 0 and 1 stay put. Both branches
    // agree at pos == unit, and since swing is at most 0.75 the second slope stays positive, so
    // events keep their order.
    const double pair = 2.0 * unit;
    const double base = std::floor(beat / pair) * pair;
    const double pos = beat - base;
    if (pos < unit) return base + pos * (1.0 + swing);
    return base + unit * (1.0 + swing) + (pos - unit) * (1.0 - swing);
}

}  // namespace

// Rounds the total once instead of per beat, so errors do not add up. Two bars of 4 beats at 120
// BPM last 4 s.
std::size_t loopFrames(double tempo, int beatsPerBar, int bars) {
    return static_cast<std::size_t>(std::llround(bars * beatsPerBar * 60.0 / tempo * kSampleRate));
}

Clip renderMusic(const Node& root) {
    const double tempo = root.number("tempo", 30.0, 300.0);
    const int beatsPerBar = root.integer("beats_per_bar", 4, 1, 16);
    const int bars = root.integer("bars", 0, 1, 512);
    // The fallback is not range-checked, so 0, which lies outside 1 to 512, can stand for an
    // absent field.
    if (bars == 0) throw ParamError("bars", "missing");
    const double swing = root.number("swing", 0.0, 0.0, 0.75);
    const int swingUnit = root.integer("swing_unit", 8, 4, 32);
    if (swingUnit != 4 && swingUnit != 8 && swingUnit != 16 && swingUnit != 32) {
        throw ParamError("swing_unit", "must be 4, 8, 16 or 32");
    }
    const auto seed = static_cast<std::uint64_t>(root.integer("seed", 1, 0, 2147483647));
    const int channels = root.integer("channels", 2, 1, 2);
    const double secondsPerBeat = 60.0 / tempo;
    const double loopBeats = static_cast<double>(bars) * beatsPerBar;

    const auto instruments = parseInstruments(root.child("instruments"));
    const Node tracksNode = root.child("tracks");
    if (tracksNode.size() == 0) tracksNode.fail("needs at least one track");
    std::vector<Track> tracks;
    for (std::size_t i = 0; i < tracksNode.size(); ++i) {
        tracks.push_back(parseTrack(tracksNode.element(i), instruments, loopBeats, secondsPerBeat));
    }
    Loudness loudness{.rmsDb = -16.0, .peakDb = -1.0};
    std::optional<ReverbParams> reverb;
    if (auto m = root.find("master")) {
        loudness = parseLoudness(*m, loudness);
        if (auto r = m->find("reverb")) reverb = parseReverb(*r);
        m->rejectUnknown();
    }
    root.rejectUnknown();

    const std::size_t frames = loopFrames(tempo, beatsPerBar, bars);
    // Length of the swung subdivision in beats: 8 gives 0.5, 16 gives 0.25.
    const double unit = 4.0 / swingUnit;
    Bus master(frames, true);
    Bus sends(frames, true);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Track& track = tracks[t];
        // A bus per track lets the echo act on that track alone, before its gain and reverb send
        // are applied.
        Bus bus(frames, true);
        for (std::size_t k = 0; k < track.events.size(); ++k) {
            const Event& e = track.events[k];
            const double start = swingBeat(e.beat, swing, unit) * secondsPerBeat;
            // Warping the end as well as the start keeps back-to-back notes adjoining under swing.
            const double end = swingBeat(e.beat + e.length, swing, unit) * secondsPerBeat;
            for (std::size_t c = 0; c < e.freqs.size(); ++c) {
                for (std::size_t vi = 0; vi < e.instrument->voices.size(); ++vi) {
                    const Voice& voice = e.instrument->voices[vi];
                    Trigger trig;
                    trig.startSeconds = start;
                    trig.noteFreq = e.freqs[c];
                    trig.gate = voice.length > 0 ? voice.length : (end - start) * track.gate;
                    trig.velocity = e.velocity * e.instrument->gain;
                    trig.pan = track.pan;
                    // Gives each voice of each note its own repeatable seed. The shifts keep the
                    // indices in separate bit ranges while vi and c stay below 64 and k below
                    // 2^28.
                    trig.seed = combineSeed(seed, (t << 40) ^ (k << 12) ^ (c << 6) ^ vi);
                    renderVoice(voice, trig, bus);
                }
            }
        }
        if (track.echo) applyEcho(bus, *track.echo);
        const auto gain = static_cast<float>(track.gain);
        // The send includes the track gain, so changing the gain keeps the balance between dry and
        // reverberated sound.
        const auto send = static_cast<float>(track.gain * track.reverbSend);
        for (std::size_t i = 0; i < frames; ++i) {
            master.left[i] += bus.left[i] * gain;
            master.right[i] += bus.right[i] * gain;
            sends.left[i] += bus.left[i] * send;
            sends.right[i] += bus.right[i] * send;
        }
    }
    // All tracks share one reverb. Its output is wet only, so it is added to the dry mix; without
    // a reverb setting the sends go unused.
    if (reverb) {
        applyReverb(sends, *reverb);
        for (std::size_t i = 0; i < frames; ++i) {
            master.left[i] += sends.left[i];
            master.right[i] += sends.right[i];
        }
    }
    normalise(master, loudness);

    Clip clip;
    clip.channels = channels;
    clip.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        if (channels == 2) {
            // Stereo samples are interleaved: frame 3 fills samples 6 and 7.
            clip.samples[2 * i] = master.left[i];
            clip.samples[2 * i + 1] = master.right[i];
        } else {
            // An average cannot exceed the louder channel, so the mono result stays under the
            // ceiling set by normalise.
            clip.samples[i] = 0.5f * (master.left[i] + master.right[i]);
        }
    }
    return clip;
}

}  // namespace sfxsynth
