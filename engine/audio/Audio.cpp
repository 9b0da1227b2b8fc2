// Audio on the SDL mixer. Every AudioChannel keeps its own state (clip, playing since when) whether or not a
// device is open; with a device it also drives one mixer channel of its own while it plays.
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/audio/AudioFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

struct AudioClip::Data {
    std::filesystem::path file;
    // Decoded for the open device on first play; freed when the device closes (its format may change).
    mutable Mix_Chunk* chunk = nullptr;
    mutable bool loadFailed = false;

    explicit Data(std::filesystem::path f) : file(std::move(f)) {}
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() { Free(); }
    void Free() const {
        if (chunk) Mix_FreeChunk(chunk);
        chunk = nullptr;
        loadFailed = false;
    }
    Mix_Chunk* Chunk() const {
        if (!chunk && !loadFailed) {
            chunk = Mix_LoadWAV(file.string().c_str());
            if (!chunk) {
                loadFailed = true;
                Log::Error(Assets::Display(file) + ": cannot be decoded (" + Mix_GetError() + ")");
            }
        }
        return chunk;
    }
};

namespace {

struct AudioState {
    float listener = 1;
    bool silent = false;
    bool hiddenMute = false;
    bool device = false;
    std::vector<AudioChannel*> channels;  // every AudioChannel that exists
    std::vector<bool> mixerUsed;          // mixer channels taken by an AudioChannel
    std::map<std::string, AudioClipRef, std::less<>> cache;
    std::vector<std::weak_ptr<const AudioClip::Data>> decoded;
};

AudioState& A() {
    static AudioState s;
    return s;
}

constexpr int kInitialMixerChannels = 16;

int AcquireMixerChannel() {
    auto& used = A().mixerUsed;
    auto it = std::find(used.begin(), used.end(), false);
    if (it != used.end()) {
        *it = true;
        return static_cast<int>(it - used.begin());
    }
    // Many overlapping effects: grow instead of cutting one off.
    int index = static_cast<int>(used.size());
    int count = std::max(kInitialMixerChannels, index * 2);
    Mix_AllocateChannels(count);
    used.resize(static_cast<size_t>(count), false);
    used[static_cast<size_t>(index)] = true;
    return index;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

AudioClipRef MakeClip(std::string_view logical) {
    std::string name(logical);
    std::optional<std::filesystem::path> file;
    if (EndsWith(logical, ".wav") || EndsWith(logical, ".ogg")) {
        file = Assets::Resolve(logical, "");
    } else {
        file = Assets::Resolve(logical, ".wav");
        if (!file) file = Assets::Resolve(logical, ".ogg");
    }
    auto silent = [&] { return std::make_shared<const AudioClip>(name, 0.0f, false, nullptr); };
    if (!file) {
        Log::Error("sound '" + name + "' not found (looked for " + name +
                   ".wav or .ogg under the asset roots)");
        return silent();
    }
    // Only the headers are read here: the samples are the mixer's to read when the sound first plays.
    AudioBytes bytes;
    if (!bytes.Open(*file)) {
        Log::Error(Assets::Display(*file) + ": cannot be read");
        return silent();
    }
    AudioFileInfo info;
    std::string err;
    bool ok = file->extension() == ".ogg" ? ReadOggInfo(bytes, info, err) : ReadWavInfo(bytes, info, err);
    if (!ok) {
        Log::Error(Assets::Display(*file) + ": " + err);
        return silent();
    }
    auto data = std::make_shared<AudioClip::Data>(*file);
    A().decoded.push_back(data);
    return std::make_shared<const AudioClip>(name, info.length, true, std::move(data));
}

}  // namespace

// ---- AudioClip
// -------------------------------------------------------------------------------------------------

AudioClipRef AudioClip::Load(std::string_view logical) {
    auto& cache = A().cache;
    if (auto it = cache.find(logical); it != cache.end()) return it->second;
    // A missing clip is remembered too, so it is reported once.
    auto clip = MakeClip(logical);
    cache.emplace(std::string(logical), clip);
    return clip;
}

void AudioClip::ClearCache() {
    A().cache.clear();
    std::erase_if(A().decoded, [](auto& w) { return w.expired(); });
}

// ---- AudioChannel
// ----------------------------------------------------------------------------------------------

AudioChannel::AudioChannel() {
    A().channels.push_back(this);
}

AudioChannel::AudioChannel(const AudioChannel& o)
    : Behaviour<AudioChannel>(o),
      clip(o.clip),
      volume(o.volume),
      loop(o.loop),
      mute(o.mute),
      playOnActivate(o.playOnActivate) {
    A().channels.push_back(this);
}

AudioChannel::~AudioChannel() {
    ReleaseMixer();
    std::erase(A().channels, this);
}

float AudioChannel::EffectiveVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * A().listener;
}

void AudioChannel::ApplyVolume() {
    if (mixerChannel_ < 0 || !A().device) return;
    int v = static_cast<int>(std::lround(EffectiveVolume() * MIX_MAX_VOLUME));
    if (v == appliedMixVolume_) return;
    Mix_Volume(mixerChannel_, v);
    appliedMixVolume_ = v;
}

void AudioChannel::ReleaseMixer() {
    if (mixerChannel_ < 0) return;
    auto& s = A();
    if (s.device) {
        Mix_HaltChannel(mixerChannel_);
        if (static_cast<size_t>(mixerChannel_) < s.mixerUsed.size())
            s.mixerUsed[static_cast<size_t>(mixerChannel_)] = false;
    }
    mixerChannel_ = -1;
    appliedMixVolume_ = -1;
}

void AudioChannel::Play() {
    Stop();
    if (!IsActive() || !clip || !clip->valid()) return;
    playing_ = true;
    played_ = clip;
    startedAt_ = Time::RealTimeSinceStart();
    if (!A().device || !clip->data()) return;
    Mix_Chunk* chunk = clip->data()->Chunk();
    if (!chunk) return;  // reported once when decoding failed; the clock still runs
    mixerChannel_ = AcquireMixerChannel();
    ApplyVolume();
    if (Mix_PlayChannel(mixerChannel_, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("sound '" + clip->name() + "' cannot play: " + Mix_GetError());
        ReleaseMixer();
    }
}

void AudioChannel::Stop() {
    playing_ = false;
    played_.reset();
    ReleaseMixer();
}

bool AudioChannel::IsPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    if (!played_ || Time::RealTimeSinceStart() - startedAt_ >= played_->length()) return false;
    if (mixerChannel_ >= 0 && A().device) return Mix_Playing(mixerChannel_) != 0;
    return true;
}

float AudioChannel::PlayTime() const {
    return IsPlaying() ? static_cast<float>(std::max(0.0, Time::RealTimeSinceStart() - startedAt_)) : 0.0f;
}

void AudioChannel::OnActivate() {
    if (playOnActivate) Play();
}

void AudioChannel::OnDeactivate() {
    Stop();
}

void AudioChannel::OnFrame() {
    if (playing_ && !IsPlaying()) Stop();
    ApplyVolume();  // volume and mute are plain fields: pick up what changed since the last frame
}

// ---- Audio
// -----------------------------------------------------------------------------------------------------

float Audio::ListenerVolume() {
    return A().listener;
}

void Audio::SetListenerVolume(float v) {
    A().listener = std::clamp(v, 0.0f, 1.0f);
    for (AudioChannel* c : A().channels) c->ApplyVolume();
}

namespace {

// What the sound libraries write straight to the terminal while the device opens (a machine without sound
// gets a screenful of them), held back: dropped when the open fails, since our one line says it all, and let
// through when it succeeds.
class HeldStderr {
  public:
    HeldStderr() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        saved_ = held_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(held_), STDERR_FILENO);
    }
    ~HeldStderr() { Release(false); }
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    void Release(bool show) {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            if (show && held_) {
                std::rewind(held_);
                char buf[512];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, held_)) > 0;)
                    std::fwrite(buf, 1, n, stderr);
            }
        }
        if (held_) std::fclose(held_);
        held_ = nullptr;
    }

  private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

}  // namespace

bool Audio::OpenDevice() {
    auto& s = A();
    if (s.device) return true;
    if (s.silent) return false;
    HeldStderr libraryLines;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        libraryLines.Release(false);
        Log::Warning(std::string("audio: no device (") + SDL_GetError() + "), playing silently");
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        libraryLines.Release(false);
        Log::Warning(std::string("audio: the mixer cannot open (") + Mix_GetError() + "), playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    libraryLines.Release(true);
    Mix_Init(MIX_INIT_OGG);  // without it .ogg clips fail to decode and say so; .wav still works
    Mix_AllocateChannels(kInitialMixerChannels);
    s.mixerUsed.assign(kInitialMixerChannels, false);
    s.device = true;
    Mix_MasterVolume(s.hiddenMute ? 0 : MIX_MAX_VOLUME);
    return true;
}

void Audio::CloseDevice() {
    auto& s = A();
    if (!s.device) return;
    Mix_HaltChannel(-1);
    for (AudioChannel* c : s.channels) {
        c->mixerChannel_ = -1;  // the channels keep playing on the clock
        c->appliedMixVolume_ = -1;
    }
    for (auto& w : s.decoded)
        if (auto d = w.lock()) d->Free();
    std::erase_if(s.decoded, [](auto& w) { return w.expired(); });
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.mixerUsed.clear();
    s.device = false;
}

void Audio::SetHiddenMute(bool muted) {
    A().hiddenMute = muted;
    if (A().device) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

bool Audio::HiddenMuted() {
    return A().hiddenMute;
}

bool Audio::DeviceOpen() {
    return A().device;
}

void Audio::SetSilent(bool silent) {
    if (silent) CloseDevice();
    A().silent = silent;
}

bool Audio::Silent() {
    return A().silent || !A().device;
}

void Audio::Reset() {
    A().listener = 1;
    for (AudioChannel* c : A().channels) c->ApplyVolume();
    AudioClip::ClearCache();
}

}  // namespace engine
