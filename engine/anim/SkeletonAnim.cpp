/*
 * Runs an AnimationState on a node and passes its notifications to the listeners. Each frame the
 * scaled time goes into the state, the pending notes go out, and only then are the bones and slots
 * posed for drawing. The skeleton data and its state are replaced together in SetData, so the
 * queries test either one for null and answer with an empty value when there is no skeleton. Mix
 * time and tint are kept here as well, because every new skeleton gets a new state.
 */
#include "engine/anim/SkeletonAnim.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationState.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

SkeletonAnim::SkeletonAnim() = default;

SkeletonAnim::SkeletonAnim(const SkeletonAnim& other)
    : Behaviour<SkeletonAnim, SpritePartsView>(other),
      asset(other.asset),
      animation(other.animation),
      loop(other.loop),
      timeScale(other.timeScale),
      path_(other.path_),
      data_(other.data_),
      tint_(other.tint_) {
    sortingLayer = other.sortingLayer;
    order = other.order;
    mix_ = other.mix_;
    // Comes last because it reads mix_ and tint_. It makes a fresh state, so the copy shares the
    // skeleton but has nothing playing and no listeners.
    SetData(data_);
}

// Defined here, where AnimationState is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
SkeletonAnim::~SkeletonAnim() = default;

bool SkeletonAnim::Load(std::string_view assetPath) {
    // Set even when the load fails, which keeps OnCreate from loading `asset` afterwards.
    path_ = assetPath;
    bool ok = false;
    SetData(SkeletonData::Load(assetPath, ok));
    return ok;
}

void SkeletonAnim::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    state_.reset();
    if (data_) {
        state_ = std::make_unique<AnimationState>(data_);
        state_->SetMix(mix_);
        // Posed at once, so Parts() and the bone queries show the set-up pose before the first
        // Update.
        state_->Pose(tint_);
    }
}

bool SkeletonAnim::IsLoaded() const {
    return state_ != nullptr;
}

void SkeletonAnim::Play(std::string_view name, bool loopIt) {
    if (!state_ || state_->data().animations.empty()) return;  // the bad file was reported when loaded
    if (!state_->Play(name, loopIt))
        Log::Warning(state_->data().file + ": no animation \"" + std::string(name) + "\" to play");
}

void SkeletonAnim::Queue(std::string_view name, bool loopIt) {
    if (!state_ || state_->data().animations.empty()) return;
    if (!state_->Queue(name, loopIt))
        Log::Warning(state_->data().file + ": no animation \"" + std::string(name) + "\" to queue");
}

void SkeletonAnim::SetMix(float seconds) {
    // Written as a test for greater than 0, so a NaN becomes 0 too.
    mix_ = seconds > 0 ? seconds : 0;
    if (state_) state_->SetMix(mix_);
}

float SkeletonAnim::Mix() const {
    return mix_;
}

std::string_view SkeletonAnim::Current() const {
    if (!state_ || state_->Current() < 0) return {};
    return state_->data().animations[static_cast<size_t>(state_->Current())].name;
}

bool SkeletonAnim::HasAnimation(std::string_view name) const {
    return data_ && data_->FindAnimation(name) >= 0;
}

float SkeletonAnim::Duration(std::string_view name) const {
    int i = data_ ? data_->FindAnimation(name) : -1;
    return i < 0 ? 0 : data_->animations[static_cast<size_t>(i)].duration;
}

float SkeletonAnim::Time() const {
    return state_ ? state_->Time() : 0;
}

bool SkeletonAnim::IsComplete() const {
    return state_ && state_->Complete();
}

void SkeletonAnim::SetupPose() {
    if (!state_) return;
    state_->Clear();
    state_->Pose(tint_);
}

void SkeletonAnim::AddListener(AnimListener& l) {
    if (!listeners_.Any([&l](AnimListener* x) { return x == &l; })) listeners_.Add(&l);
}

void SkeletonAnim::RemoveListener(AnimListener& l) {
    listeners_.Remove([&l](AnimListener* x) { return x == &l; });
}

int SkeletonAnim::FindBone(std::string_view name) const {
    return data_ ? data_->FindBone(name) : -1;
}

int SkeletonAnim::BoneCount() const {
    return data_ ? static_cast<int>(data_->bones.size()) : 0;
}

Vec2 SkeletonAnim::BoneLocalPosition(int bone) const {
    if (!state_ || bone < 0 || bone >= BoneCount()) return {};
    const auto& m = state_->BoneWorld()[static_cast<size_t>(bone)];
    return {m.tx, m.ty};
}

float SkeletonAnim::BoneLocalRotation(int bone) const {
    if (!state_ || bone < 0 || bone >= BoneCount()) return 0;
    const auto& m = state_->BoneWorld()[static_cast<size_t>(bone)];
    // The direction of the matrix's (a, b) pair in degrees, from -180 to 180: a = 0 and b = 1 give
    // 90.
    return std::atan2(m.b, m.a) / kDeg2Rad;
}

Vec3 SkeletonAnim::BoneWorldPosition(int bone) const {
    Vec2 p = BoneLocalPosition(bone);
    return node().TransformPoint({p.x, p.y, 0});
}

void SkeletonAnim::Update(float dt) {
    if (!state_) return;
    state_->Update(dt);
    Deliver();
    // Posed after the delivery, so an animation that a listener starts already shows in this
    // frame.
    state_->Pose(tint_);
}

void SkeletonAnim::Deliver() {
    if (delivering_ > 0) return;  // a listener's Play adds to the list being delivered
    ++delivering_;
    // A listener may Play or Queue, which appends to the list (and may move it), hence by index; one that
    // loads another skeleton ends this delivery, and the names stay valid until then.
    std::shared_ptr<const SkeletonData> keep = data_;
    const SkeletonData& data = *keep;
    AnimationState* st = state_.get();
    // The size is read again on each round, so notes added by a listener, even through a nested
    // Update, are delivered by this same loop.
    for (size_t i = 0; st == state_.get() && i < st->Pending().size(); ++i) {
        AnimNote note = st->Pending()[i];
        const AnimationData& anim = data.animations[static_cast<size_t>(note.anim)];
        listeners_.ForEach([&](AnimListener* l) {
            switch (note.kind) {
                case AnimNote::Kind::Start:
                    l->OnAnimStart(anim.name);
                    break;
                case AnimNote::Kind::Complete:
                    l->OnAnimComplete(anim.name);
                    break;
                case AnimNote::Kind::Event:
                    // The event index is read in this case only; it defaults to -1 in a note.
                    l->OnAnimEvent(anim.name, anim.events[static_cast<size_t>(note.event)].name);
                    break;
            }
        });
    }
    if (st == state_.get()) st->ClearPending();
    --delivering_;
}

std::span<const SpritePart> SkeletonAnim::Parts() const {
    return state_ ? state_->Parts() : std::span<const SpritePart>{};
}

void SkeletonAnim::OnCreate() {
    // A skeleton set before creation wins over `asset`, and so does an earlier Load that failed.
    // In the same way, an animation that is already playing is not replaced by `animation`.
    if (!state_ && !asset.empty() && path_.empty()) Load(asset);
    if (state_ && !animation.empty() && state_->Current() < 0) Play(animation, loop);
}

void SkeletonAnim::OnFrame() {
    Update(engine::Time::DeltaTime() * timeScale);
}

}  // namespace engine
