#pragma once
// Cut-out skeletal animation on a node: a skeleton of bones, slots that draw one picture each on a bone, and
// keyframed animations played by an animation state that can queue and cross-fade them. The file format is
// described in engine/anim/README.md.
//
//   auto& anim = node.AddComponent<SkeletonAnim>();
//   anim.Load("anims/Walker");              // assets/anims/Walker.json
//   anim.Play("idle", true);
//   anim.AddListener(*this);                // OnAnimStart / OnAnimComplete / OnAnimEvent
//
// Time: the component advances every frame by the scaled frame time times `timeScale`, so a time scale of 0
// freezes it. Update(dt) advances by hand (tests, tools).
//
// Notifications are queued as the animation state moves and delivered to the listeners during Update (the
// component's every-frame call), on the main thread, in timeline order: when one long frame runs past several
// events, loop ends or a queued animation's start, each of them is delivered, in the order they happened.
// A looping animation completes at every loop end. A non-looping one completes once when it reaches its end
// and then holds its last pose (it stays Current()) until something else is played; if another was queued,
// that one starts at that moment and the rest of the frame's time runs in it. Play() and Queue() called from
// a listener take effect at once; their notifications join the same delivery. During a mix only the incoming
// animation fires events.
//
// Listeners are held by reference: remove one before it is destroyed. Adding or removing listeners during a
// delivery is safe; a removed listener gets nothing more.
//
// Drawing: each visible slot is a sprite part of this node (engine/render/SpriteView.h), drawn by the
// renderer like a SpriteView at the component's sorting layer and order, slots in their draw order (the first
// at the back). The node's transform places the skeleton; skeleton units are world units.
//
// Bad assets: Load() returns false after one error naming the file and the field, and never crashes. When the
// bones and slots were read but an animation is bad, the skeleton keeps its set-up pose and has no
// animations (Play then does nothing, silently: the error was given once). When the bones or slots are bad,
// nothing is drawn.
//
// Sampling and posing allocate nothing once a skeleton is loaded; the first Play of a name does not either.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/WalkList.h"
#include "engine/render/SpriteView.h"

namespace engine {

struct SkeletonData;  // engine/anim/SkeletonData.h

// Override what you need; every notification names the animation by its name in the file.
struct AnimListener {
    virtual ~AnimListener() = default;
    virtual void OnAnimStart(std::string_view /*anim*/) {}
    virtual void OnAnimComplete(std::string_view /*anim*/) {}
    virtual void OnAnimEvent(std::string_view /*anim*/, std::string_view /*event*/) {}
};

class AnimationState;  // engine/anim/AnimationState.h

class SkeletonAnim : public Behaviour<SkeletonAnim, SpritePartsView> {
  public:
    // Designer values, copied with a template. When `asset` is set the skeleton is loaded at creation (if
    // Load was not called before), and `animation`, when set, is played then with `loop`.
    std::string asset;
    std::string animation;
    bool loop = true;
    float timeScale = 1;

    SkeletonAnim();
    SkeletonAnim(const SkeletonAnim& other);  // designer values and the loaded skeleton, no runtime state
    ~SkeletonAnim() override;

    // Loads "anims/Name" (assets/anims/Name.json), shared between every skeleton that loads the same path.
    // False after one error message naming the file and the field (see above for what is drawn then).
    bool Load(std::string_view assetPath);
    // Uses a skeleton read or made elsewhere (tools, benchmarks); null draws nothing.
    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* data() const { return data_.get(); }
    bool IsLoaded() const;  // there is a skeleton to draw (possibly only its set-up pose)
    const std::string& assetPath() const { return path_; }

    // Plays the named animation now, replacing the current one (cross-faded over the mix time when one was
    // playing) and dropping anything queued. An unknown name logs one warning naming the skeleton's file and
    // the animation and changes nothing.
    void Play(std::string_view name, bool loop);
    // Plays the named animation after the current one: when a non-looping one completes, or at the end of the
    // current loop of a looping one. With nothing playing it is the same as Play.
    void Queue(std::string_view name, bool loop);
    // Cross-fade time between an animation and the next (0.2 s by default; 0 cuts).
    void SetMix(float seconds);
    float Mix() const;
    // The animation playing (or holding its last pose); empty when none.
    std::string_view Current() const;
    bool HasAnimation(std::string_view name) const;
    float Duration(std::string_view name) const;  // 0 for an unknown name
    // Time into the current animation's current loop.
    float Time() const;
    // True while a non-looping animation holds its last pose after completing.
    bool IsComplete() const;
    // Stops every animation, drops the queue and the pending notifications, and returns to the set-up pose.
    void SetupPose();

    void AddListener(AnimListener& l);
    void RemoveListener(AnimListener& l);

    // Tints every slot (multiplied with the slot's own colour), e.g. a hit flash.
    void SetColor(Color c) { tint_ = c; }
    Color GetColor() const { return tint_; }

    // Bones, e.g. to put a muzzle or a collider where a bone is. -1 for an unknown name.
    int FindBone(std::string_view name) const;
    int BoneCount() const;
    // A bone's posed origin and rotation in the node's space, and in the world.
    Vec2 BoneLocalPosition(int bone) const;
    float BoneLocalRotation(int bone) const;
    Vec3 BoneWorldPosition(int bone) const;

    // Advances by dt seconds, poses the skeleton and delivers the notifications. Called every frame with the
    // scaled frame time times `timeScale`.
    void Update(float dt);

    // The drawable parts (one per visible slot, in draw order), posed by the last Update.
    std::span<const SpritePart> Parts() const override;

  protected:
    void OnCreate() override;
    void OnFrame() override;

  private:
    void Deliver();

    std::string path_;
    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<AnimationState> state_;
    WalkList<AnimListener*> listeners_;
    float mix_ = 0.2f;
    int delivering_ = 0;
    Color tint_{};
};

}  // namespace engine
