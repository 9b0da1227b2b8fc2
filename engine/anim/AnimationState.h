#pragma once
// The moving part of a skeleton: which animation plays (and which one it fades out of), the queue, the posed
// bones and slots, and the notifications that wait for delivery. Needs no scene: SkeletonAnim wraps it in a
// component; tests and the benchmark drive it directly.
//
// Every buffer is sized when the state is made for a skeleton, so Update and Pose allocate nothing (the
// notification list only grows past its reserve in a frame that runs through hundreds of loops).
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/render/SpriteView.h"

namespace engine {

struct AnimNote {
    enum class Kind : uint8_t { Start, Complete, Event };
    Kind kind = Kind::Start;
    int anim = -1;
    int event = -1;  // index into the animation's events
};

class AnimationState {
  public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }

    // False (and nothing changes) for an unknown name.
    bool Play(std::string_view name, bool loop);
    bool Queue(std::string_view name, bool loop);
    bool Play(int anim, bool loop);
    bool Queue(int anim, bool loop);
    void SetMix(float seconds) { mix_ = seconds > 0 ? seconds : 0; }
    float Mix() const { return mix_; }
    void Clear();  // nothing playing, nothing queued or pending; the set-up pose

    int Current() const { return cur_.anim; }
    float Time() const { return cur_.time; }
    bool Complete() const { return cur_.done; }
    bool Mixing() const { return prev_.anim >= 0; }

    // Moves time on by dt, adding the notifications of what happened, in order, to Pending().
    void Update(float dt);
    const std::vector<AnimNote>& Pending() const { return notes_; }
    void ClearPending() { notes_.clear(); }

    // Samples the animations into the bones and slots, and builds the drawable parts with `tint`.
    void Pose(Color tint);

    struct BonePose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    // World here means the skeleton's space (the node's local space).
    struct Matrix {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };
    std::span<const BonePose> BoneLocal() const { return bones_; }
    std::span<const Matrix> BoneWorld() const { return world_; }
    std::span<const SpritePart> Parts() const { return {parts_.data(), partCount_}; }

  private:
    struct Entry {
        int anim = -1;
        bool loop = false;
        bool done = false;  // a non-looping animation that reached its end and holds there
        float time = 0;
    };
    struct SlotPose {
        Color color{};
        int picture = -1;
    };

    void Start(int anim, bool loop);
    void Advance(float dt);
    void FireEvents(int anim, float from, float to, bool inclusiveEnd);
    void Sample(const Entry& e, std::vector<BonePose>& bones, std::vector<SlotPose>& slots) const;
    void SetupPose(std::vector<BonePose>& bones, std::vector<SlotPose>& slots) const;

    std::shared_ptr<const SkeletonData> data_;
    Entry cur_, prev_;
    std::vector<Entry> queue_;
    float mix_ = 0.2f, mixTime_ = 0, mixDuration_ = 0;
    std::vector<AnimNote> notes_;
    std::vector<BonePose> bones_, prevBones_;
    std::vector<SlotPose> slots_, prevSlots_;
    std::vector<Matrix> world_;
    std::vector<SpritePart> parts_;
    size_t partCount_ = 0;
};

// Value of a track at time t (keys in non-decreasing time order), into out[0..n).
void SampleTrack(std::span<const AnimKey> keys, float t, int n, float* out);

}  // namespace engine
