#pragma once
// Tweens: animate a node's position, scale or rotation, a path of points, or any float / Vec2 through a
// setter.
//
//   Tweens::LocalMoveY(node, 0.5f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ... });
//   Tweens::Scale(button, 1.1f, 0.1f).SetLoops(2, LoopType::Yoyo).SetRealTime();
//
// The start value is read when the tween starts moving (after its delay). Deactivating a node does not stop
// its tweens; Tweens::Kill(node) does, and a killed tween never calls back. The default ease is a quadratic
// ease-out.
//
// A timed sequence can wait for a tween: it resumes as the tween completes (right after its OnComplete), and
// a tween killed before it completes stops the sequence, as it would never call back.
//
//   co_await Tweens::LocalMoveY(node(), 0.5f, 1.0f);
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/flow/Sequence.h"

namespace engine {

class Node;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
float Evaluate(Ease e, float t);

// Restart: each loop starts again from the start value. Yoyo: every other loop runs backwards.
// Incremental: each loop continues from where the last one ended, by the same amount.
enum class LoopType { Restart, Yoyo, Incremental };

struct TweenState;

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    // loops: total number of plays; -1 plays forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The duration argument becomes a speed (units per second, degrees per second for rotations).
    Tween& SetSpeedBased(bool on = true);
    // Runs on real time, so it also runs at time scale 0.
    Tween& SetRealTime(bool on = true);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    // For tweens built from a setter: the node whose Kill() ends this tween too.
    Tween& SetTarget(Node* target);

    void Pause();
    void Play();
    void Kill();
    bool IsActive() const;    // not yet completed or killed
    bool IsComplete() const;  // ran to its end (or was killed with complete)
    bool IsPlaying() const;   // active and not paused
    float Duration() const;
    int CompletedLoops() const;
    explicit operator bool() const { return IsActive(); }
    // The sequence to wake when this tween completes (what co_await does).
    void WakeOnComplete(const SequenceHandle& h);

  private:
    std::shared_ptr<TweenState> s_;
};

namespace detail {
struct TweenAwaiter : Sequence::Waiter {
    explicit TweenAwaiter(Tween t) : tween(std::move(t)) {}
    bool Ready() override { return tween.IsComplete(); }
    bool Abandoned() override { return !tween.IsActive() && !tween.IsComplete(); }
    bool await_ready() { return Ready(); }
    void await_suspend(Sequence::Handle h) {
        h.promise().waiting = this;
        tween.WakeOnComplete({h.promise().slot, h.promise().serial});
    }
    void await_resume() {}
    Tween tween;
};
}  // namespace detail
inline detail::TweenAwaiter operator co_await(Tween t) {
    return detail::TweenAwaiter(std::move(t));
}

class Tweens {
  public:
    // World position
    static Tween Move(Node& n, Vec3 to, float duration);
    static Tween MoveX(Node& n, float to, float duration);
    static Tween MoveY(Node& n, float to, float duration);
    // Local position
    static Tween LocalMove(Node& n, Vec3 to, float duration);
    static Tween LocalMoveX(Node& n, float to, float duration);
    static Tween LocalMoveY(Node& n, float to, float duration);
    // Along straight segments through `points` at constant speed, from the node's position at the start.
    static Tween Path(Node& n, std::vector<Vec3> points, float duration, bool local = false);
    static Tween LocalPath(Node& n, std::vector<Vec3> points, float duration) {
        return Path(n, std::move(points), duration, true);
    }
    static Tween Scale(Node& n, Vec3 to, float duration);
    static Tween Scale(Node& n, float to, float duration) { return Scale(n, Vec3{to, to, to}, duration); }
    // Local rotation about z. With beyond360 false the shortest way round is taken.
    static Tween Rotate(Node& n, float toDegrees, float duration, bool beyond360 = false);
    static Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration);
    static Tween Vector2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);

    // Kills every tween acting on the node; with complete, each jumps to its end first (and calls back).
    static int Kill(Node& n, bool complete = false);
    static void KillTarget(Node& n, bool complete);
    static bool IsTweening(const Node& n);
    static int ActiveCount();

    // The frame loop's pass.
    static void Update(float scaledDelta, float realDelta);
    static void Reset();
};

}  // namespace engine
