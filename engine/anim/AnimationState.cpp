/*
 * Plays one skeleton animation at a time, with a queue behind it and a cross-fade from the one
 * before, and turns the result into sprites to draw. Update moves the clocks and adds start, event
 * and completion notes. Pose reads those clocks without moving them: it samples the current and
 * outgoing animations, blends them, chains the bones into world matrices and fills parts_ from the
 * slots. Time therefore passes only through Update, and a new time shows in the parts only after
 * the next Pose.
 */
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A frame that runs through more loop ends than this (a tiny animation after a long stall) notifies these and
// skips the rest of the whole loops, so one frame cannot spin for ever.
constexpr int kMaxLoopsPerUpdate = 256;

// Scales first, then turns counter-clockwise, then moves. The first two numbers are the image of
// the x axis and the next two that of the y axis: 90 degrees with scales 2 and 1 gives about {0,
// 2, -1, 0}.
AnimationState::Matrix Local(float x, float y, float rotation, float sx, float sy) {
    float cs = 1, sn = 0;
    if (rotation != 0) {
        float rad = rotation * kDeg2Rad;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

// Applies l first and p second, so the parent goes on the left; swapping them would move a child
// in the wrong space.
AnimationState::Matrix Mul(const AnimationState::Matrix& p, const AnimationState::Matrix& l) {
    return {p.a * l.a + p.c * l.b, p.b * l.a + p.d * l.b,          p.a * l.c + p.c * l.d,
            p.b * l.c + p.d * l.d, p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
}

}  // namespace

// Needs at least one key, sorted by time, and room for n floats in out. Outside the keys the
// nearest end value holds.
void SampleTrack(std::span<const AnimKey> keys, float t, int n, float* out) {
    // The last key at or before t: with two keys at one time the later one wins, which makes the jump.
    auto after =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
    if (after == keys.begin()) {
        std::copy_n(keys.front().v, n, out);
        return;
    }
    const AnimKey& k0 = *(after - 1);
    if (after == keys.end() || k0.stepped || after->time <= k0.time) {
        std::copy_n(k0.v, n, out);
        return;
    }
    const AnimKey& k1 = *after;
    // With keys at 1 s (value 10) and 3 s (value 20), t = 1.5 gives a raw fraction of 0.25, and
    // 12.5 if the ease leaves it unchanged.
    float u = Evaluate(k0.ease, (t - k0.time) / (k1.time - k0.time));
    for (int i = 0; i < n; ++i) out[i] = k0.v[i] + (k1.v[i] - k0.v[i]) * u;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    size_t nb = data_->bones.size(), ns = data_->slots.size();
    bones_.resize(nb);
    prevBones_.resize(nb);
    world_.resize(nb);
    slots_.resize(ns);
    prevSlots_.resize(ns);
    parts_.resize(ns);
    queue_.reserve(8);
    // Room for a long frame: a start and a completion per loop and every event of a few plays.
    notes_.reserve(64 + 4 * data_->maxEvents);
    SetupPose(bones_, slots_);
}

bool AnimationState::Play(std::string_view name, bool loop) {
    return Play(data_->FindAnimation(name), loop);
}

bool AnimationState::Queue(std::string_view name, bool loop) {
    return Queue(data_->FindAnimation(name), loop);
}

// A bad index is refused before the queue is touched, so a failed call leaves the playback as it
// was.
bool AnimationState::Play(int anim, bool loop) {
    if (anim < 0 || anim >= static_cast<int>(data_->animations.size())) return false;
    queue_.clear();
    Start(anim, loop);
    return true;
}

// Behind a looping animation the queued one waits for the end of the running pass, not for the
// loop to stop.
bool AnimationState::Queue(int anim, bool loop) {
    if (anim < 0 || anim >= static_cast<int>(data_->animations.size())) return false;
    // Nothing left to wait for: nothing plays, or a non-looping one already holds its end.
    if (cur_.anim < 0 || (cur_.done && queue_.empty()))
        Start(anim, loop);
    else
        queue_.push_back({anim, loop, false, 0});
    return true;
}

void AnimationState::Clear() {
    cur_ = prev_ = Entry{};
    queue_.clear();
    notes_.clear();
    mixTime_ = mixDuration_ = 0;
}

// Only one outgoing animation is kept: a start in the middle of a fade drops the older one and
// fades from the current one instead.
void AnimationState::Start(int anim, bool loop) {
    if (cur_.anim >= 0 && mix_ > 0) {
        prev_ = cur_;
        mixTime_ = 0;
        mixDuration_ = mix_;
    } else {
        prev_ = Entry{};
    }
    cur_ = {anim, loop, false, 0};
    notes_.push_back({AnimNote::Kind::Start, anim, -1});
}

// The range is half-open, so an event exactly on a frame boundary fires in the later frame and not
// twice. The closing piece of a pass includes its end, since no later piece would reach an event
// there.
void AnimationState::FireEvents(int anim, float from, float to, bool inclusiveEnd) {
    const auto& events = data_->animations[static_cast<size_t>(anim)].events;
    for (size_t i = 0; i < events.size(); ++i) {
        float t = events[i].time;
        if (t >= from && (t < to || (inclusiveEnd && t <= to)))
            notes_.push_back({AnimNote::Kind::Event, anim, static_cast<int>(i)});
    }
}

void AnimationState::Update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // The fade moves before Advance, so one that Advance begins in this frame starts at zero
    // instead of being charged the whole dt. The outgoing animation keeps moving but fires no
    // events.
    if (prev_.anim >= 0) {
        mixTime_ += dt;
        if (mixTime_ >= mixDuration_) {
            prev_ = Entry{};
        } else {
            float d = data_->animations[static_cast<size_t>(prev_.anim)].duration;
            prev_.time += dt;
            if (prev_.time >= d) prev_.time = prev_.loop ? std::fmod(prev_.time, d) : d;
        }
    }
    Advance(dt);
}

// Spends dt piece by piece across animation ends. A 1 s loop at 0.75 given 0.5 fires the events
// from 0.75 to 1, notes a completion, then goes on from 0 with the 0.25 left over.
void AnimationState::Advance(float dt) {
    float remaining = dt;
    int loops = 0;
    while (cur_.anim >= 0 && !cur_.done) {
        const AnimationData& a = data_->animations[static_cast<size_t>(cur_.anim)];
        float t0 = cur_.time, t1 = t0 + remaining;
        if (t1 < a.duration) {
            FireEvents(cur_.anim, t0, t1, false);
            cur_.time = t1;
            return;
        }
        FireEvents(cur_.anim, t0, a.duration, true);
        notes_.push_back({AnimNote::Kind::Complete, cur_.anim, -1});
        remaining = t1 - a.duration;
        if (!queue_.empty()) {
            Entry next = queue_.front();
            queue_.erase(queue_.begin());
            // Start copies cur_ as the outgoing animation, so it must stand at its end first or
            // the fade would leave from an earlier pose.
            cur_.time = a.duration;
            Start(next.anim, next.loop);
        } else if (cur_.loop) {
            cur_.time = 0;
            if (++loops >= kMaxLoopsPerUpdate) remaining = std::fmod(remaining, a.duration);
        } else {
            cur_.time = a.duration;
            cur_.done = true;
        }
    }
}

void AnimationState::SetupPose(std::vector<BonePose>& bones, std::vector<SlotPose>& slots) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneData& b = data_->bones[i];
        bones[i] = {b.x, b.y, b.rotation, b.scaleX, b.scaleY};
    }
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = {data_->slots[i].color, data_->slots[i].picture};
}

// Starts from the set-up pose, so whatever has no track falls back to it and nothing lingers from
// the last sample. Rotation and translation keys add to the set-up values, scale keys multiply
// them and colour keys replace them.
void AnimationState::Sample(const Entry& e, std::vector<BonePose>& bones,
                            std::vector<SlotPose>& slots) const {
    SetupPose(bones, slots);
    const AnimationData& a = data_->animations[static_cast<size_t>(e.anim)];
    float t = std::clamp(e.time, 0.0f, a.duration);
    float v[4];
    for (const AnimTrack& tr : a.tracks) {
        std::span<const AnimKey> keys(a.keys.data() + tr.firstKey, static_cast<size_t>(tr.keyCount));
        auto target = static_cast<size_t>(tr.target);
        // For a slot track the target is a slot index that may lie past the bones, so bone 0
        // stands in and is not read. This relies on the bone kinds coming no later than Scale in
        // the enum.
        const BoneData& setup = data_->bones[tr.kind <= TrackKind::Scale ? target : 0];
        switch (tr.kind) {
            case TrackKind::Rotate:
                SampleTrack(keys, t, 1, v);
                bones[target].rotation = setup.rotation + v[0];
                break;
            case TrackKind::Translate:
                SampleTrack(keys, t, 2, v);
                bones[target].x = setup.x + v[0];
                bones[target].y = setup.y + v[1];
                break;
            case TrackKind::Scale:
                SampleTrack(keys, t, 2, v);
                bones[target].scaleX = setup.scaleX * v[0];
                bones[target].scaleY = setup.scaleY * v[1];
                break;
            case TrackKind::Color:
                SampleTrack(keys, t, 4, v);
                slots[target].color = {v[0], v[1], v[2], v[3]};
                break;
            case TrackKind::Picture: {
                // Before its first key the slot shows its set-up picture.
                auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                              [](float x, const AnimKey& k) { return x < k.time; });
                if (after != keys.begin()) slots[target].picture = (after - 1)->picture;
                break;
            }
        }
    }
}

void AnimationState::Pose(Color tint) {
    if (cur_.anim >= 0)
        Sample(cur_, bones_, slots_);
    else
        SetupPose(bones_, slots_);
    if (prev_.anim >= 0 && mixDuration_ > 0) {
        Sample(prev_, prevBones_, prevSlots_);
        // Runs from 0, all outgoing, to 1, all incoming: 0.05 s into a 0.2 s fade is 0.25, so an x
        // going from 10 to 30 stands at 15.
        float u = std::clamp(mixTime_ / mixDuration_, 0.0f, 1.0f);
        for (size_t i = 0; i < bones_.size(); ++i) {
            BonePose& to = bones_[i];
            const BonePose& from = prevBones_[i];
            to.x = Lerp(from.x, to.x, u);
            to.y = Lerp(from.y, to.y, u);
            to.rotation = Lerp(from.rotation, to.rotation, u);
            to.scaleX = Lerp(from.scaleX, to.scaleX, u);
            to.scaleY = Lerp(from.scaleY, to.scaleY, u);
        }
        // Pictures switch to the incoming animation's at once; colours fade.
        for (size_t i = 0; i < slots_.size(); ++i)
            slots_[i].color = Color::Lerp(prevSlots_[i].color, slots_[i].color, u);
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BonePose& p = bones_[i];
        Matrix local = Local(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
        int parent = data_->bones[i].parent;
        // Parents must come before their children in the bone list, or this would read the
        // parent's matrix from the previous pose.
        world_[i] = parent >= 0 ? Mul(world_[static_cast<size_t>(parent)], local) : local;
    }
    // parts_ keeps its full length of one entry per slot, so only the first partCount_ entries
    // belong to this pose. They follow slot order.
    partCount_ = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotPose& sp = slots_[i];
        if (sp.picture < 0) continue;
        if (static_cast<size_t>(sp.picture) >= data_->pictures.size()) continue;  // pictures not loaded
        const SpriteRef& sprite = data_->pictures[static_cast<size_t>(sp.picture)];
        if (!sprite) continue;  // a picture that cannot be drawn still takes its place, as a stand-in
        const SlotData& s = data_->slots[i];
        // A slot 2 wide with no height, showing a 4 x 1 picture, becomes 2 x 0.5. If the picture's
        // own side is zero, the missing side copies the given one.
        Vec2 size{s.width, s.height}, own = sprite->worldSize();
        // One side given: the other keeps the picture's proportions.
        if (size.x <= 0 && size.y <= 0)
            size = own;
        else if (size.x <= 0)
            size.x = own.y > 0 ? size.y * own.x / own.y : size.y;
        else if (size.y <= 0)
            size.y = own.x > 0 ? size.x * own.y / own.x : size.x;
        // The bone's scale reaches the part through this matrix and is not multiplied into size.
        Matrix m = Mul(world_[static_cast<size_t>(s.bone)], Local(s.x, s.y, s.rotation, 1, 1));
        Color c{sp.color.r * tint.r, sp.color.g * tint.g, sp.color.b * tint.b, sp.color.a * tint.a};
        parts_[partCount_++] = {&sprite, m.a, m.b, m.c, m.d, m.tx, m.ty, size, c};
    }
}

}  // namespace engine
