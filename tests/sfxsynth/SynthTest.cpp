/*
 * Renders sound parameters given as JSON and measures the result, either on the raw samples of a
 * clip or on WAV bytes decoded again by a small reader kept apart from the synthesizer. The tests
 * cover the file format, error messages, loop length and seam, pitch, limiting and repeatability,
 * and one runs the command line tool as a separate process. The last test reads clips from the
 * build folder instead of rendering them, so the sounds target has to run before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/sfxsynth/Synth.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Does no bounds check: the caller must know that four bytes exist from `at`. The top byte is
// widened before its shift because 0x80 << 24 does not fit a signed int.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The zeros double as the answer for a file that readWav refuses, so a broken file fails the
// checks on format, rate or channels.
struct WavInfo {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::size_t frames = 0;
    double peak = 0;  // of full scale
    double rms = 0;
};

// Accepts just the plain 44-byte header with the sample data right behind it. A WAV with another
// chunk before "data" comes back as all zeros, even if a player would take it.
WavInfo readWav(const std::vector<std::uint8_t>& b) {
    WavInfo w;
    // The size test comes first because the comparisons and the fixed offsets below read up to
    // byte 43.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
        std::string(b.begin() + 36, b.begin() + 40) != "data") {
        return w;
    }
    w.format = le16(b, 20);
    w.channels = le16(b, 22);
    w.rate = static_cast<int>(le32(b, 24));
    w.bits = le16(b, 34);
    const std::size_t bytes = le32(b, 40);
    // Both stored sizes must agree with the real one. For 4410 mono frames the data is 8820 bytes,
    // the file 8864 and the RIFF size 8856. Refusing zero channels also protects the division in
    // the next step.
    if (w.channels == 0 || bytes + 44 != b.size() || le32(b, 4) != 36 + bytes) return WavInfo{};
    // Dividing by 2 assumes 16-bit samples; `bits` is handed back for the caller to check.
    w.frames = bytes / 2 / static_cast<std::size_t>(w.channels);
    double sum = 0;
    // Channels are pooled, so peak and rms describe the whole file and not one side of it.
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        // The cast brings the sign back: bytes FF FF read as 65535 and become -1. Dividing by
        // 32768 puts -32768 at exactly -1.0 and 32767 just under 1.0.
        const double v = static_cast<std::int16_t>(le16(b, i)) / 32768.0;
        w.peak = std::max(w.peak, std::abs(v));
        sum += v * v;
    }
    // With no samples this is 0/0, a NaN, and a test that wants rms above some level then fails,
    // as it should for an empty clip.
    w.rms = std::sqrt(sum / static_cast<double>(bytes / 2));
    return w;
}

// A file that cannot be opened gives an empty vector, which readWav turns into an all-zero
// WavInfo.
std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wipes the folder, so output of an earlier run cannot satisfy a test. Tests must use different
// names, or one would delete the other's files.
fs::path scratchDir(const std::string& name) {
    fs::path dir = fs::path(STARFLOCK_BINARY_DIR) / "sfxsynth-test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The noise voice leaves out "freq", which a tone must have, as the "tone without frequency" case
// below shows.
json blipEffect() {
    return json::parse(R"({
      "kind": "effect", "duration": 0.1, "seed": 5,
      "voices": [
        {"wave": "square", "freq": [1200, 300], "adsr": {"attack": 0.001, "decay": 0.08, "sustain": 0}},
        {"wave": "noise", "lowpass": [8000, 500], "unison": 2, "adsr": {"decay": 0.05, "sustain": 0}}
      ]})");
}

// One sine instrument and one track; `notes` must fill `bars` bars of 4.
json sineMusic(double tempo, int beatsPerBar, int bars, const std::string& notes, double release = 0.05) {
    // Tempo, beats, bars and envelope are missing from this literal and the pattern is empty; the
    // assignments below must fill them in before the document can be rendered.
    json m = json::parse(R"({"kind": "music", "instruments": {"tone": {"voices": [{"wave": "sine"}]}},
                             "tracks": [{"instrument": "tone", "patterns": {"A": ""}, "sequence": "A"}]})");
    m["tempo"] = tempo;
    m["beats_per_bar"] = beatsPerBar;
    m["bars"] = bars;
    // Replaces the whole envelope, so decay and sustain stay at the synthesizer's defaults.
    m["instruments"]["tone"]["voices"][0]["adsr"] = {{"attack", 0.005}, {"release", release}};
    m["tracks"][0]["patterns"]["A"] = notes;
    return m;
}

TEST(SfxSynth, EffectFileBecomesMonoPcmWavOfItsDuration) {
    const fs::path dir = scratchDir("format");
    const fs::path param = dir / "blip.json";
    std::ofstream(param) << blipEffect().dump();
    const sfxsynth::Clip clip = sfxsynth::renderFile(param);
    sfxsynth::writeWav(dir / "blip.wav", clip);

    const WavInfo w = readWav(readFile(dir / "blip.wav"));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 16);
    // 0.1 s at 44100 frames a second.
    EXPECT_EQ(w.frames, 4410u);
    EXPECT_GT(w.rms, 0.01);
    // -1 dB is 0.891 of full scale. The slack of 1e-4 is about three 16-bit steps, enough for
    // rounding.
    EXPECT_LE(w.peak, std::pow(10.0, -1.0 / 20.0) + 1e-4);  // default ceiling -1 dBFS
}

// `field` must match the reported one exactly, while `detail` need only occur somewhere in the
// message.
struct BrokenCase {
    const char* name;
    const char* document;
    const char* field;
    const char* detail;  // a part of the message
};

// The tool test below writes the first entry to click.json and spells out its message, so a new
// first entry would break that test.
const BrokenCase kBroken[] = {
    {"misspelt waveform",
     R"({"kind": "effect", "duration": 0.1, "voices": [{"wave": "sqare", "freq": 440}]})", "voices[0].wave",
     "unknown waveform 'sqare'"},
    {"misspelt envelope field",
     R"({"kind": "effect", "duration": 0.1, "voices": [{"wave": "sine", "freq": 440}, {"wave": "noise", "adsr": {"atack": 0.1}}]})",
     "voices[1].adsr.atack", "unknown field"},
    {"missing duration", R"({"kind": "effect", "voices": [{"wave": "sine", "freq": 440}]})", "duration",
     "missing"},
    {"tone without frequency", R"({"kind": "effect", "duration": 0.1, "voices": [{"wave": "saw"}]})",
     "voices[0].freq", "missing"},
    {"frequency out of range",
     R"({"kind": "effect", "duration": 0.1, "voices": [{"wave": "sine", "freq": [440, -5]}]})",
     "voices[0].freq[1]", "between"},
    {"text where a number belongs", R"({"kind": "effect", "duration": "long", "voices": []})", "duration",
     "must be a number"},
    {"unknown note name",
     R"({"kind": "music", "tempo": 120, "bars": 1, "instruments": {"t": {"voices": [{"wave": "sine"}]}},
         "tracks": [{"instrument": "t", "patterns": {"A": "C4 4, H4 4, C4 2"}, "sequence": "A"}]})",
     "tracks[0].patterns.A", "item 2 'H4 4': unknown note 'H4'"},
    {"sequence shorter than the loop",
     R"({"kind": "music", "tempo": 120, "bars": 2, "instruments": {"t": {"voices": [{"wave": "sine"}]}},
         "tracks": [{"instrument": "t", "patterns": {"A": "C4 1"}, "sequence": "A"}]})",
     "tracks[0].sequence", "lasts 4 beats but the loop is 8 beats"},
    {"unknown instrument in a step grid",
     R"({"kind": "music", "tempo": 120, "bars": 1, "instruments": {"kick": {"voices": [{"wave": "sine", "freq": 60}]}},
         "tracks": [{"patterns": {"A": {"kik": "x...x...x...x..."}}, "sequence": "A"}]})",
     "tracks[0].patterns.A.kik", "unknown instrument 'kik'"},
    {"unknown pattern in a sequence",
     R"({"kind": "music", "tempo": 120, "bars": 1, "instruments": {"t": {"voices": [{"wave": "sine"}]}},
         "tracks": [{"instrument": "t", "patterns": {"A": "C4 1"}, "sequence": "B"}]})",
     "tracks[0].sequence", "unknown pattern 'B'"},
};

TEST(SfxSynth, BrokenParametersNameTheField) {
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.name);
        // Just ParamError is caught. An exception of another type leaves the loop and fails the
        // test, with the remaining cases not run.
        try {
            sfxsynth::render(json::parse(c.document));
            ADD_FAILURE() << "rendered without complaint";
        } catch (const sfxsynth::ParamError& e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.detail();
        }
    }
}

TEST(SfxSynth, ToolReportsTheBrokenFileAndStillWritesTheOthers) {
    const fs::path dir = scratchDir("tool");
    std::ofstream(dir / "good.json") << blipEffect().dump();
    std::ofstream(dir / "click.json") << kBroken[0].document;
    // Cut off after the comma, at 18 characters, so the parser runs out of text at column 19, the
    // position expected below.
    std::ofstream(dir / "garbled.json") << "{\"kind\": \"effect\",";
    // Correct JSON grammar, but far above the largest double, about 1.8e308.
    std::ofstream(dir / "huge.json") << "{\"kind\": \"effect\", \"duration\": 1e400}";
    const fs::path log = dir / "log.txt";
    // The good file goes last, so its WAV shows that the three failures before it did not stop the
    // tool. The "out" folder is not created here, which leaves that to the tool. Quotes keep paths
    // with spaces whole, and stderr goes to the log read below.
    const std::string command = std::string("\"") + SFXSYNTH_EXE + "\" \"" + (dir / "out").string() +
                                "\" \"" + (dir / "click.json").string() + "\" \"" +
                                (dir / "garbled.json").string() + "\" \"" + (dir / "huge.json").string() +
                                "\" \"" + (dir / "good.json").string() + "\" 2> \"" + log.string() + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "out" / "good.wav"));
    EXPECT_FALSE(fs::exists(dir / "out" / "click.wav"));
    std::ifstream in(log);
    const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        messages.find((dir / "click.json").string() + ": field 'voices[0].wave': unknown waveform 'sqare'"),
        std::string::npos)
        << messages;
    EXPECT_NE(messages.find((dir / "garbled.json").string() + ": line 1, column 19: not valid JSON"),
              std::string::npos)
        << messages;
    // A number beyond any double is the file's one message, with its field, not an abort.
    EXPECT_NE(messages.find((dir / "huge.json").string() + ": duration: number '1e400' is too large"),
              std::string::npos)
        << messages;
}

TEST(SfxSynth, MusicLoopLastsExactlyItsBars) {
    struct Case {
        double tempo;
        int beatsPerBar;
        int bars;
        const char* notes;
        double swing;
    };
    // Each note list must fill its loop exactly. In the second case the three dotted halves make 9
    // beats, then 1, 2 and a rest of 3 give 15, which is 5 bars of 3.
    const Case cases[] = {
        {120, 4, 2, "C4 2, E4 2, G4 1", 0.0},                      // 4 s
        {97, 3, 5, "A3 2., C4 2., E4 2., A4 4, C5 2, - 2.", 0.3},  // odd tempo, waltz time, swung
        {150, 4, 1, "C4 8t, D4 8t, E4 8t, F4 4, G4 2", 0.0},       // triplets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        json m = sineMusic(c.tempo, c.beatsPerBar, c.bars, c.notes);
        m["swing"] = c.swing;
        const sfxsynth::Clip clip = sfxsynth::render(m);
        EXPECT_EQ(clip.channels, 2);
        // The waltz gives 15 * 60 / 97 = 9.278 s, or 409175.26 frames, so the loop must hold
        // 409175. Swing may move notes but not change this length.
        const double expected = c.bars * c.beatsPerBar * 60.0 / c.tempo * 44100.0;
        EXPECT_EQ(static_cast<double>(clip.frames()), std::round(expected));
    }
}

TEST(SfxSynth, NoteRingingPastTheLoopEndContinuesAtItsStart) {
    // One bar at 120 bpm is 2 s; the last note is released at the very end and rings for 0.4 s more.
    const sfxsynth::Clip clip = sfxsynth::render(sineMusic(120, 4, 1, "- 2., A4 4", 0.4));
    // Rms over both channels between two times in seconds. The time is cut to a whole frame before
    // doubling, so a window starts on a left sample and holds complete frames.
    const auto window = [&](double from, double to) {
        double sum = 0;
        const auto a = static_cast<std::size_t>(from * 44100) * 2;
        const auto b = static_cast<std::size_t>(to * 44100) * 2;
        for (std::size_t i = a; i < b; ++i) sum += clip.samples[i] * clip.samples[i];
        return std::sqrt(sum / static_cast<double>(b - a));
    };
    EXPECT_GT(window(0.0, 0.1), 0.05);  // the tail, wrapped around
    // The rest lasts three beats, so the note starts at 1.5 s and its wrapped tail ends at 0.4 s;
    // this window keeps clear of both.
    EXPECT_LT(window(0.6, 1.4), 1e-6);  // silence between tail and note
    EXPECT_GT(window(1.6, 1.9), 0.1);   // the note itself
    // At the seam the wave goes on smoothly instead of jumping.
    const float last = clip.samples[clip.samples.size() - 2];
    // Left channel on both sides of the seam, since the last frame's left sample is the second to
    // last value. A full-scale 440 Hz sine moves at most 0.063 between samples, so a step of 0.1
    // or more would be a break.
    const float first = clip.samples[0];
    EXPECT_LT(std::abs(first - last), 0.1f);
}

TEST(SfxSynth, NotesSoundAtTheirPitch) {
    const std::map<std::string, double> notes = {
        {"A4", 440.0}, {"C5", 523.251}, {"F#3", 184.997}, {"Bb2", 116.541}};
    for (const auto& [note, hz] : notes) {
        SCOPED_TRACE(note);
        // At 60 bpm the whole note fills the 4 s bar, leaving room for the measured stretch from
        // 0.5 s to 3.5 s.
        json m = sineMusic(60, 4, 1, note + " 1");
        m["tracks"][0]["gate"] = 1.0;
        const sfxsynth::Clip clip = sfxsynth::render(m);
        // Rising zero crossings of the left channel over 3 s in the middle of the note.
        int crossings = 0;
        for (std::size_t f = 44100 / 2; f < 44100 / 2 + 3 * 44100; ++f) {
            // Compares the left samples of frames f - 1 and f. A sine goes from negative to
            // non-negative once per cycle, so the count is the number of cycles.
            if (clip.samples[2 * f - 2] < 0 && clip.samples[2 * f] >= 0) ++crossings;
        }
        // One crossing more or less shifts the result by a third of a hertz. The lowest note, Bb2,
        // has its nearest semitone over 6 Hz away, so a wrong note cannot pass.
        EXPECT_NEAR(crossings / 3.0, hz, 1.0);
    }
}

TEST(SfxSynth, LoudMixIsLimitedBelowTheCeiling) {
    json e = json::parse(R"({"kind": "effect", "duration": 0.3, "master": {"rms_db": -3, "peak_db": -2},
      "voices": [{"wave": "sine", "freq": 80, "gain": 8},
                 {"wave": "noise", "gain": 8, "adsr": {"decay": 0.01, "sustain": 0.2}},
                 {"wave": "square", "freq": [3000, 50], "gain": 8, "drive": 10}]})");
    const WavInfo w = readWav(sfxsynth::encodeWav(sfxsynth::render(e)));
    // -2 dB is 0.794 of full scale, the peak asked for in "master".
    EXPECT_LE(w.peak, std::pow(10.0, -2.0 / 20.0) + 1e-4);
    // -9 dB is 0.355, a floor 6 dB under the requested rms of -3 dB.
    EXPECT_GT(w.rms, std::pow(10.0, -9.0 / 20.0));  // limited, not just turned down
}

TEST(SfxSynth, SameParametersGiveSameBytesAndTheSeedMatters) {
    // Noise, unison, echo and reverb all take part, so hidden state left over from one render in
    // any of them would show up as different bytes.
    json m = json::parse(R"({"kind": "music", "tempo": 130, "bars": 1, "swing": 0.2,
      "instruments": {
        "pad": {"voices": [{"wave": "saw", "unison": 3, "detune": 12, "spread": 0.5, "lowpass": 2000}]},
        "hat": {"voices": [{"wave": "noise", "highpass": 7000, "length": 0.03, "adsr": {"decay": 0.03, "sustain": 0}}]}},
      "tracks": [{"instrument": "pad", "echo": {"beats": 0.75}, "reverb": 0.5, "patterns": {"A": "C4+E4+G4 1"}, "sequence": "A"},
                 {"patterns": {"A": {"hat": "x.x.x.x.x.x.x.xo"}}, "sequence": "A"}],
      "master": {"reverb": {"size": 0.7}}})");
    const auto first = sfxsynth::encodeWav(sfxsynth::render(m));
    const auto second = sfxsynth::encodeWav(sfxsynth::render(m));
    EXPECT_TRUE(first == second);
    // The first two renders gave no seed, so this also needs the default to differ from 2.
    m["seed"] = 2;
    EXPECT_FALSE(first == sfxsynth::encodeWav(sfxsynth::render(m)));
}

// The clips the game loads, as the `sounds` build step leaves them.
TEST(SfxSynth, GeneratedGameClipsFitTheirRoles) {
    // Both time limits are inclusive.
    struct Role {
        double minSeconds;
        double maxSeconds;
        int channels;
    };
    const Role hit{0.05, 0.2, 1};
    const Role effect{0.02, 1.5, 1};
    const std::map<std::string, Role> clips = {
        {"hit_bullet1", hit},
        {"hit_bullet2", hit},
        {"hit_bullet3", hit},
        {"hit_all", hit},
        {"hit_power", hit},
        {"hit_laser", hit},
        {"hit_bullet4", hit},
        {"hit_bullet5", hit},
        {"click", effect},
        {"enemy_hit", effect},
        {"enemy_die", effect},
        {"enemy_space_die", effect},
        {"ship_die", {0.8, 1.5, 1}},
        {"bonus", effect},
        {"boss_hit", hit},
        {"boss_shot", effect},
        {"boss_die", {1.5, 2.6, 1}},
        {"music_home", {16, 24, 2}},
        {"music_select", {16, 24, 2}},
        {"music_gameplay", {20, 30, 2}},
    };
    const fs::path dir = fs::path(STARFLOCK_BINARY_DIR) / "generated" / "sounds";
    for (const auto& [name, role] : clips) {
        SCOPED_TRACE(name);
        // A missing clip ends the whole test here, and the clips after it in name order are not
        // looked at.
        ASSERT_TRUE(fs::exists(dir / (name + ".wav"))) << "the sounds target has not rendered " << name;
        const WavInfo w = readWav(readFile(dir / (name + ".wav")));
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.channels, role.channels);
        // Frames count one sample per channel, so stereo music is not taken for twice its length.
        const double seconds = static_cast<double>(w.frames) / 44100.0;
        EXPECT_GE(seconds, role.minSeconds);
        EXPECT_LE(seconds, role.maxSeconds);
        // At 16 bits this allows samples up to 32735; one stuck at 32767 fails.
        EXPECT_LT(w.peak, 0.999);                  // never clipped
        // -26 dB is an rms of about 0.05. A silent clip gives minus infinity and fails too.
        EXPECT_GT(20 * std::log10(w.rms), -26.0);  // not lost under the others
        if (role.channels == 2) {
            // Music has to be louder, at an rms of about 0.112 or more.
            EXPECT_GT(20 * std::log10(w.rms), -19.0);
        }
    }
}

}  // namespace
