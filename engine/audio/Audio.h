#pragma once
// Audio clips and channels. A channel plays one clip at a time with its own volume, loop and mute; a global
// listener volume scales everything. The headless backend keeps exactly the same channel state (a clip
// "plays" for its length in real time), so tests can read it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Node.h"

namespace engine {

class AudioClip {
  public:
    // "sounds/click" -> the generated sounds/click.wav (or .ogg). Cached. Missing: one error, a silent clip.
    static std::shared_ptr<const AudioClip> Load(std::string_view logical);
    static void ClearCache();
    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds
    bool valid() const { return valid_; }
    struct Data;
    const Data* data() const { return data_.get(); }

    AudioClip(std::string name, float length, bool valid, std::shared_ptr<Data> d)
        : name_(std::move(name)), length_(length), valid_(valid), data_(std::move(d)) {}

  private:
    std::string name_;
    float length_ = 0;
    bool valid_ = false;
    std::shared_ptr<Data> data_;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A channel on a node that is deactivated stops playing (and stays stopped when the node comes back, unless
// playOnActivate is set): a hidden object falls silent. Play on an inactive node is ignored.
class AudioChannel : public Behaviour<AudioChannel> {
  public:
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    bool playOnActivate = false;

    void Play();  // restarts from the beginning
    void Stop();
    bool IsPlaying() const;
    float PlayTime() const;  // seconds since Play (real time), 0 when not playing
    // volume x listener volume, 0 when muted: what the mixer gets (changes to the fields apply each frame).
    float EffectiveVolume() const;

    AudioChannel();
    AudioChannel(const AudioChannel& o);
    ~AudioChannel() override;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

  private:
    friend class Audio;
    void ApplyVolume();
    void ReleaseMixer();

    int mixerChannel_ = -1;
    int appliedMixVolume_ = -1;
    bool playing_ = false;
    double startedAt_ = 0;
    AudioClipRef played_;  // what Play started: changing `clip` takes effect at the next Play
};

// Silent mode (headless runs, or no device) keeps every channel's state exactly as with a device: a clip
// plays for its length on the real-time clock. Reset restores the listener volume and forgets cached clips;
// the device and the silent switch stay as they are.
class Audio {
  public:
    static float ListenerVolume();
    static void SetListenerVolume(float v);
    // Opens the audio device (false: silent mode; channels still keep their state).
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();
    static void SetSilent(bool silent);  // true closes the device
    static bool Silent();
    // While the window is hidden (minimised) nothing is heard; channels keep their state and clock.
    static void SetHiddenMute(bool muted);
    static bool HiddenMuted();
    static void Reset();
};

}  // namespace engine
