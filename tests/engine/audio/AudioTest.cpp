// Audio clips read their length from the file header; channels keep the same state with or without a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFile.h"
#include "engine/core/Time.h"
#include "tests/engine/core/EngineFixture.h"

namespace engine {
namespace {

// Keeps the low 16 bits of v and appends them low byte first, the byte order of both RIFF and Ogg:
// 8000 (0x1f40) becomes 40 1f. Higher bits are dropped silently, so a wider value needs Put32.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

// A PCM WAV of `samples` frames of silence; `extra` is a chunk placed before "fmt " (writers add LIST
// chunks).
std::string Wav(int rate, int channels, int bits, uint32_t samples, const std::string& extra = "") {
    uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    std::string data(samples * block, '\0');
    // With no extra chunk the sound data starts at byte 44: 12 for RIFF and WAVE, 24 for the fmt
    // chunk, 8 for the data header. Tests below cut files at offsets counted from this layout.
    std::string body = "WAVE" + extra + "fmt ";
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, static_cast<uint32_t>(channels));
    Put32(body, static_cast<uint32_t>(rate));
    Put32(body, static_cast<uint32_t>(rate) * block);
    Put16(body, block);
    Put16(body, static_cast<uint32_t>(bits));
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    // The RIFF size counts all that follows the size field, WAVE included, so the body must be
    // complete first.
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// The two pages an Ogg Vorbis reader needs for the length: the identification header and a last page.
// `gap` bytes of other data go before the last page, or, when `openEnd`, after it with a page that has no
// granule position behind them.
std::string Ogg(uint32_t rate, uint64_t samples, size_t gap = 0, bool openEnd = false) {
    // Each page carries one packet in one segment, so its header is 28 bytes and the packet must
    // stay under 255 bytes, where a single length byte stops being enough.
    auto page = [](uint64_t granule, const std::string& packet) {
        std::string p = "OggS";
        p += '\0';  // version
        p += '\0';  // header type
        // The granule position is 64 bits, low half first. On the last page of a Vorbis stream it
        // is the total sample count, which divided by the rate gives the length.
        Put32(p, static_cast<uint32_t>(granule));
        Put32(p, static_cast<uint32_t>(granule >> 32));
        Put32(p, 7);  // serial
        Put32(p, 0);  // sequence
        Put32(p, 0);  // checksum (not checked for the length)
        p += '\1';
        p += static_cast<char>(packet.size());
        return p + packet;
    };
    // The packet comes to 30 bytes: 7 for type and name, 4 for the version, 1 for the channel
    // count, 4 for the rate and 14 zero bytes that have no bearing on the length.
    std::string ident = "\x01vorbis";
    Put32(ident, 0);
    ident += '\2';
    Put32(ident, rate);
    ident += std::string(14, '\0');
    const std::string other(gap, 'x');
    // All bits set is Ogg's mark for a page on which no packet ends, so the length has to come
    // from the page before the gap.
    if (openEnd) return page(0, ident) + page(samples, "last") + other + page(~uint64_t{0}, "open");
    return page(0, ident) + other + page(samples, std::string(10, 'x'));
}

// Runs channels without a sound device on clips from a temporary directory. The base constructor
// has saved the asset roots before this one replaces them, and TearDown has destroyed the scene
// and its channels before the destructor resets the audio state.
class AudioTest : public test::EngineFixture {
  protected:
    AudioTest() {
        Audio::SetSilent(true);  // headless: no device, the same channel state
        Audio::Reset();
        Assets::SetRoots({dir.path()});
    }
    ~AudioTest() override {
        Audio::Reset();
        Audio::SetSilent(false);
    }
    // Each call makes a new root node, so two channels never share one.
    AudioChannel& Channel(const std::string& clipName) {
        auto& ch = Root("Sound").AddComponent<AudioChannel>();
        ch.clip = AudioClip::Load(clipName);
        return ch;
    }

    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(AudioTest, LengthComesFromTheHeader) {
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        float length;
    };
    // Lengths are samples over rate: 66150 / 44100 is 1.5 s. The LIST chunk states 3 bytes and
    // carries a fourth as padding, since RIFF chunks start on even offsets; a reader that ignored
    // the padding would miss fmt. The cut file keeps 4000 of its 8000 data bytes, which is 2000
    // samples or 0.25 s.
    const Case cases[] = {
        {"mono 16-bit", "sounds/a.wav", Wav(8000, 1, 16, 4000), 0.5f},
        {"stereo 8-bit", "sounds/b.wav", Wav(22050, 2, 8, 22050), 1.0f},
        {"a LIST chunk of odd size before fmt", "sounds/c.wav",
         Wav(10000, 1, 16, 2500, std::string("LIST\x03\0\0\0abc\0", 12)), 0.25f},
        {"ogg vorbis", "sounds/d.ogg", Ogg(44100, 66150), 1.5f},
        {"a data chunk longer than the file: what is there plays", "sounds/e.wav",
         Wav(8000, 1, 16, 4000).substr(0, 44 + 4000), 0.25f},
        {"ogg with 100 kB before its last page", "sounds/f.ogg", Ogg(48000, 24000, 100000), 0.5f},
        {"ogg ending in pages with no granule position", "sounds/g.ogg", Ogg(48000, 96000, 100000, true),
         2.0f},
    };
    for (const Case& c : cases) {
        dir.Write(c.file, c.bytes);
        std::string logical = std::string(c.file).substr(0, c.file.size() - 4);
        auto clip = AudioClip::Load(logical);
        ASSERT_TRUE(clip->valid()) << c.name << "\n" << log.Text();
        EXPECT_NEAR(clip->length(), c.length, 1e-4f) << c.name;
        EXPECT_EQ(AudioClip::Load(logical), clip) << "cached: " << c.name;
    }
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST_F(AudioTest, BadOrMissingFilesGiveOneErrorNamingTheFileAndASilentClip) {
    std::string wav = Wav(8000, 1, 16, 100);
    struct Case {
        const char* logical;
        std::string bytes;  // empty: no file at all
        const char* message;
        const char* extension = ".wav";
    };
    // 16 bytes end after the fmt name without its size, 30 leave 10 of the 16 fmt bytes, and 36
    // end exactly where the data chunk would begin. For Ogg, 20 bytes are less than a page header,
    // while 40 leave 12 bytes of the identification packet.
    const Case cases[] = {
        {"sounds/notriff", "hello world, not a sound", "not a RIFF/WAVE file"},
        {"sounds/cutriff", wav.substr(0, 10), "not a RIFF/WAVE file"},
        {"sounds/cutchunkheader", wav.substr(0, 16), "no 'fmt ' chunk"},
        {"sounds/cutogg", Ogg(44100, 100).substr(0, 40), "no Vorbis identification header", ".ogg"},
        {"sounds/cutoggpage", Ogg(44100, 100).substr(0, 20), "first page is cut short", ".ogg"},
        {"sounds/nofmt", std::string("RIFF\4\0\0\0WAVE", 12), "no 'fmt ' chunk"},
        {"sounds/shortfmt", wav.substr(0, 30), "'fmt ' chunk is too short"},
        {"sounds/nodata", wav.substr(0, 36), "no 'data' chunk"},
        {"sounds/missing", "", "sound 'sounds/missing' not found"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one below covers this file alone, over both
        // loads.
        log.Clear();
        if (!c.bytes.empty()) dir.Write(std::string(c.logical) + c.extension, c.bytes);
        auto clip = AudioClip::Load(c.logical);
        AudioClip::Load(c.logical);  // a second use reports nothing new
        EXPECT_FALSE(clip->valid()) << c.logical;
        EXPECT_EQ(clip->length(), 0) << c.logical;
        ASSERT_EQ(log.Errors(), 1) << c.logical << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        if (!c.bytes.empty()) {
            EXPECT_TRUE(log.Contains(std::string(c.logical) + c.extension)) << log.Text();
        }
        AudioChannel& ch = Channel(c.logical);
        ch.Play();
        EXPECT_FALSE(ch.IsPlaying()) << c.logical;
    }
}

TEST_F(AudioTest, ChannelPlaysForTheClipLengthOnRealTime) {
    dir.Write("sounds/click.wav", Wav(6000, 1, 16, 3000));  // 0.5 s
    AudioChannel& ch = Channel("sounds/click");
    Time::SetTimeScale(0);  // a paused game still times its sounds on the real clock
    ch.Play();
    EXPECT_TRUE(ch.IsPlaying());
    Frames(27);  // 0.45 s
    EXPECT_TRUE(ch.IsPlaying());
    EXPECT_NEAR(ch.PlayTime(), 0.45f, 1e-3f);
    ch.Play();  // restarts
    EXPECT_NEAR(ch.PlayTime(), 0, 1e-6f);
    Frames(27);
    EXPECT_TRUE(ch.IsPlaying());
    // 27 + 6 frames since the restart are 0.55 s, past the 0.5 s clip. Without the restart the
    // clip would have ended during the 27 frames before.
    Frames(6);
    EXPECT_FALSE(ch.IsPlaying());
    EXPECT_EQ(ch.PlayTime(), 0);

    ch.loop = true;
    ch.Play();
    Frames(120);
    EXPECT_TRUE(ch.IsPlaying()) << "a loop plays until stopped";
    ch.Stop();
    EXPECT_FALSE(ch.IsPlaying());
}

TEST_F(AudioTest, MuteAndListenerVolumeScaleTheChannelWithoutStoppingIt) {
    dir.Write("sounds/music.wav", Wav(8000, 1, 16, 8000));
    AudioChannel& music = Channel("sounds/music");
    music.loop = true;
    music.volume = 0.6f;
    music.Play();
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.6f);
    // 0.6 * 0.5 = 0.3: the listener volume multiplies the channel's own, which stays at 0.6 and
    // returns in full at listener volume 1.
    Audio::SetListenerVolume(0.5f);
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.3f);
    music.mute = true;
    EXPECT_EQ(music.EffectiveVolume(), 0);
    Frames(3);
    EXPECT_TRUE(music.IsPlaying()) << "muted music keeps playing silently";
    music.mute = false;
    Audio::SetListenerVolume(0);
    EXPECT_EQ(music.EffectiveVolume(), 0);
    Audio::SetListenerVolume(1);
    EXPECT_FLOAT_EQ(music.EffectiveVolume(), 0.6f);
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioTest, DeactivationStopsAChannelAndCopiesCarryTheSettings) {
    dir.Write("sounds/loop.wav", Wav(8000, 1, 16, 800));
    AudioChannel& ch = Channel("sounds/loop");
    ch.loop = true;
    ch.volume = 0.25f;
    ch.Play();
    Node& node = ch.node();
    node.SetActive(false);
    EXPECT_FALSE(ch.IsPlaying());
    ch.Play();  // ignored while the node is inactive
    EXPECT_FALSE(ch.IsPlaying());
    node.SetActive(true);
    EXPECT_FALSE(ch.IsPlaying()) << "coming back does not resume";

    // Set while the node is already active; it is the copy's own activation inside Instantiate
    // that starts a sound, with no frame run in between.
    ch.playOnActivate = true;
    Node& copy = Node::Instantiate(node, nullptr);
    auto* c = copy.GetComponent<AudioChannel>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsPlaying()) << "playOnActivate starts the copy";
    EXPECT_EQ(c->clip, ch.clip);
    EXPECT_TRUE(c->loop);
    EXPECT_FLOAT_EQ(c->volume, 0.25f);
}

// With a real mixer (the dummy driver needs no sound card) the state is the same, and many overlapping sounds
// get mixer channels of their own.
TEST_F(AudioTest, WithADeviceTheStateIsTheSameAndChannelsGrowOnDemand) {
    // Undoes the fixture's silent mode. The driver must be chosen before OpenDevice, because SDL
    // reads the variable when it initialises audio.
    Audio::SetSilent(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Audio::OpenDevice()) GTEST_SKIP() << "no audio device here: " << log.Text();
    dir.Write("sounds/hit.wav", Wav(8000, 1, 16, 2400));  // 0.3 s
    std::vector<AudioChannel*> channels;
    for (int i = 0; i < 40; ++i) {
        channels.push_back(&Channel("sounds/hit"));
        channels.back()->Play();
    }
    int playing = 0;
    for (auto* c : channels) playing += c->IsPlaying();
    EXPECT_EQ(playing, 40);
    channels[0]->mute = true;
    // This is past the 0.3 s clip, so all 40 channels end, the muted one included.
    Frames(30);  // 0.5 s of frames, however fast they run
    playing = 0;
    for (auto* c : channels) playing += c->IsPlaying();
    EXPECT_EQ(playing, 0);
    channels[1]->loop = true;
    channels[1]->Play();
    EXPECT_TRUE(channels[1]->IsPlaying());
    Audio::CloseDevice();
    EXPECT_TRUE(channels[1]->IsPlaying()) << "closing the device keeps the state";
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

}  // namespace
}  // namespace engine
