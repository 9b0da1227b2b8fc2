/*
 * Runs tweens, which change a node's transform or a pair of get/set functions over time. A factory
 * builds a shared state, puts it in one global list and returns a handle to it, and the handle's
 * setters write to that same state. Update passes over the list once per call: Step uses up the
 * delay, BeginPlay reads the start value, then each step eases the progress and Apply writes the
 * result. Finished and killed tweens are only marked dead and leave the list after a pass, so
 * callbacks may create or kill tweens during it. Each node carries a count of its live tweens,
 * which lets queries skip the list.
 */
#include "engine/flow/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Lifecycle.h"
#include "engine/core/Node.h"
#include "engine/core/Resets.h"
#include "engine/flow/Recycle.h"

namespace engine {

// The variable exists for its initializer, which hands Tweens::Reset to Resets during static
// initialization.
[[maybe_unused]] static const bool joinedTweenResets = Resets::Join(&Tweens::Reset);

// Access to the node's count of live tweens, for this file only.
struct NodeTweenCount {
    static int& Of(Node& n) { return n.tweenCount_; }
    static int Of(const Node& n) { return n.tweenCount_; }
};

// Progress is clamped to 0..1, but the result is not: the Back and Elastic curves leave that range
// on purpose. InBack at t = 0.5, for example, gives about -0.088, a small pull backwards before
// the move.
float Evaluate(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = (2 * kPi) / 3, c5 = (2 * kPi) / 4.5f;
    // Four parabolas joined end to end, each with a shallower dip than the one before. For x = 0.5
    // the second applies: x becomes about -0.045 and the result is about 0.766.
    auto outBounce = [](float x) {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1 / d1) return n1 * x * x;
        if (x < 2 / d1) {
            x -= 1.5f / d1;
            return n1 * x * x + 0.75f;
        }
        if (x < 2.5f / d1) {
            x -= 2.25f / d1;
            return n1 * x * x + 0.9375f;
        }
        x -= 2.625f / d1;
        return n1 * x * x + 0.984375f;
    };
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The InOut curves join two half-size curves that meet at t = 0.5, where both give
            // 0.5. Here t = 0.75 gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo:
            // The power never reaches 0 (at t = 0 it is 2^-10, about 0.001), so the end is
            // returned exactly. The other Expo cases guard their ends for the same reason.
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce:
            // The In form is the Out form turned round in both time and value: t = 0.5 gives 1 -
            // 0.766 = 0.234.
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator; it is then treated as linear.
    return t;
}

// Selects what Current reads and Apply writes. Float and Vec2 work through functions and may have
// no node; all the others need a target.
enum class TweenKind {
    Move,
    MoveX,
    MoveY,
    LocalMove,
    LocalMoveX,
    LocalMoveY,
    Path,
    LocalPath,
    Scale,
    Rotate,
    Float,
    Vec2
};

// Owned jointly by the list and by the handles, so a handle can still answer questions after the
// tween has left the list.
struct TweenState {
    TweenKind kind = TweenKind::Move;
    Node* target = nullptr;
    Vec3 from{}, to{}, delta{};  // delta = to - from, fixed for incremental loops
    std::vector<Vec3> points;    // path: start point first once started
    // Runs parallel to points: entry i is the path length from the start to point i.
    std::vector<float> cumulative;
    float pathLength = 0;
    std::function<float()> getF;
    std::function<void(float)> setF;
    std::function<Vec2()> getV;
    std::function<void(Vec2)> setV;
    std::function<void()> onComplete, onStep;
    SequenceHandle waiting;  // a sequence that awaits this tween
    // speedOrDuration keeps the factory's argument; duration is worked out from it in BeginPlay.
    // elapsed counts within the current loop only.
    float duration = 0, speedOrDuration = 0, delay = 0, elapsed = 0, delayElapsed = 0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    // A negative loops value never ends.
    int loops = 1, completedLoops = 0;
    bool speedBased = false, realTime = false, paused = false, started = false, dead = false,
         backwards = false;
    bool beyond360 = false;
    // Tells a tween that reached its end from one that was killed, as both are dead.
    bool completed = false;
};

namespace {
struct TweensState {
    std::vector<std::shared_ptr<TweenState>> list;
    // Some entry is dead and waits to be erased.
    bool dirty = false;
    // True while Update walks the list, when nothing may be erased from it.
    bool updating = false;
};
TweensState& Tweened() {
    // Built on first use, so it is ready even if another file's static initializer gets here
    // first.
    static TweensState s;
    return s;
}

// A tween aimed at a freed node dies with it.
struct KillOnFree final : LifecycleListener {
    // Passing false means that no value is written to the dying node and no callback runs.
    void NodeFreed(Node& n) override { Tweens::KillTarget(n, false); }
};
KillOnFree killOnFree;

// Every change of a tween's target and every death goes through these two, so that the node's count stays
// exact.
void Aim(TweenState& t, Node* n) {
    // Until a tween aims at a node there is nothing to kill.
    if (n) Lifecycle::Listen(killOnFree);
    // The old node gives its count back before the new one takes it, so aiming again at the same
    // node leaves the count unchanged. A dead tween has already given its count back and must not
    // do so twice.
    if (t.target && !t.dead) --NodeTweenCount::Of(*t.target);
    t.target = n;
    if (t.target && !t.dead) ++NodeTweenCount::Of(*t.target);
}
void MarkDead(TweenState& t) {
    // Makes a second kill harmless; without it the node's count would drop twice.
    if (t.dead) return;
    if (t.target) --NodeTweenCount::Of(*t.target);
    t.dead = true;
    Tweened().dirty = true;
}

// Appends the new state at the back of the list. Factories that need further fields rely on this
// and fill them in through list.back() straight after the call.
Tween Make(TweenKind k, Node* n, Vec3 to, float duration) {
    auto t = std::allocate_shared<TweenState>(recycle::Allocator<TweenState>{});
    t->kind = k;
    Aim(*t, n);
    t->to = to;
    t->speedOrDuration = duration;
    Tweened().list.push_back(t);
    return Tween(t);
}

// Every kind is carried in a Vec3 so that one interpolation serves them all: a rotation or a float
// uses x alone, a Vec2 uses x and y.
Vec3 Current(const TweenState& t) {
    // Setter tweens may have no node at all: only the node kinds look at the target.
    const Node* n = t.target;
    switch (t.kind) {
        case TweenKind::Move:
        case TweenKind::MoveX:
        case TweenKind::MoveY:
        case TweenKind::Path:
            return n->position();
        case TweenKind::LocalMove:
        case TweenKind::LocalMoveX:
        case TweenKind::LocalMoveY:
        case TweenKind::LocalPath:
            return n->localPosition();
        case TweenKind::Scale:
            return n->localScale();
        case TweenKind::Rotate:
            return {n->localRotation(), 0, 0};
        case TweenKind::Float:
            // Without a getter the tween starts from 0.
            return {t.getF ? t.getF() : 0, 0, 0};
        case TweenKind::Vec2: {
            Vec2 v = t.getV ? t.getV() : Vec2{};
            return {v.x, v.y, 0};
        }
    }
    return {};
}

void Apply(TweenState& t, Vec3 v) {
    switch (t.kind) {
        case TweenKind::Move:
            t.target->SetPosition(v);
            break;
        case TweenKind::MoveX: {
            // The position is read afresh on each write, so only x is replaced and another tween
            // can move y at the same time.
            Vec3 p = t.target->position();
            p.x = v.x;
            t.target->SetPosition(p);
            break;
        }
        case TweenKind::MoveY: {
            Vec3 p = t.target->position();
            p.y = v.y;
            t.target->SetPosition(p);
            break;
        }
        case TweenKind::LocalMove:
            t.target->SetLocalPosition(v);
            break;
        case TweenKind::LocalMoveX: {
            Vec3 p = t.target->localPosition();
            p.x = v.x;
            t.target->SetLocalPosition(p);
            break;
        }
        case TweenKind::LocalMoveY: {
            Vec3 p = t.target->localPosition();
            p.y = v.y;
            t.target->SetLocalPosition(p);
            break;
        }
        case TweenKind::Path:
            t.target->SetPosition(v);
            break;
        case TweenKind::LocalPath:
            t.target->SetLocalPosition(v);
            break;
        case TweenKind::Scale:
            t.target->SetLocalScale(v);
            break;
        case TweenKind::Rotate:
            t.target->SetLocalRotation(v.x);
            break;
        case TweenKind::Float:
            if (t.setF) t.setF(v.x);
            break;
        case TweenKind::Vec2:
            if (t.setV) t.setV(Vec2{v.x, v.y});
            break;
    }
}

bool IsPath(const TweenState& t) {
    return t.kind == TweenKind::Path || t.kind == TweenKind::LocalPath;
}

// Finds the point at fraction f of the path's length, which keeps the speed even however the
// points are spaced. With cumulative lengths 0, 3, 10 and f = 0.5, d is 5, the segment is the one
// from 3 to 10 and u is 2/7.
Vec3 PathPoint(const TweenState& t, float f) {
    if (t.points.empty()) return {};
    // A path without length cannot be divided up: it stays on its first point until f reaches 1.
    if (t.pathLength <= 1e-9f || t.points.size() == 1) return f >= 1 ? t.points.back() : t.points.front();
    float d = f * t.pathLength;
    auto it = std::upper_bound(t.cumulative.begin(), t.cumulative.end(), d);
    // At least 1, so that seg - 1 is valid when an easing curve dips below 0; the clamp on u then
    // holds the first point.
    size_t seg = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - t.cumulative.begin()));
    // An f of 1 or an overshoot lies past the last length and rests on the last point.
    if (seg >= t.points.size()) return t.points.back();
    float a = t.cumulative[seg - 1], b = t.cumulative[seg];
    float u = b - a > 1e-9f ? (d - a) / (b - a) : 1;
    return Vec3::Lerp(t.points[seg - 1], t.points[seg], std::clamp(u, 0.0f, 1.0f));
}

// Fixes all that depends on the start value. It runs once, when the delay is over, or from Kill
// when a tween that never started must jump to its end.
void BeginPlay(TweenState& t) {
    t.started = true;
    t.from = Current(t);
    float distance;
    if (IsPath(t)) {
        // The node's own position becomes point 0, so points is never empty from here on, even if
        // the caller gave none.
        t.points.insert(t.points.begin(), t.from);
        t.cumulative.assign(t.points.size(), 0);
        for (size_t i = 1; i < t.points.size(); ++i)
            t.cumulative[i] = t.cumulative[i - 1] + Vec3::Distance(t.points[i - 1], t.points[i]);
        t.pathLength = t.cumulative.back();
        distance = t.pathLength;
        t.to = t.points.back();
    } else {
        if (t.kind == TweenKind::Rotate && !t.beyond360) {
            // Takes the shorter way round. From 350 to 10 the remainder is -340, which becomes 20,
            // so the target is 370 and the node turns forward by 20 degrees.
            float d = std::fmod(t.to.x - t.from.x, 360.0f);
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            t.to.x = t.from.x + d;
        }
        // The factory filled the other axes with 0. Giving them their start values leaves only the
        // moving axis in the distance: MoveX to 5 from (2, 7, 0) has a distance of 3.
        if (t.kind == TweenKind::MoveX || t.kind == TweenKind::LocalMoveX)
            t.to = {t.to.x, t.from.y, t.from.z};
        if (t.kind == TweenKind::MoveY || t.kind == TweenKind::LocalMoveY)
            t.to = {t.from.x, t.to.y, t.from.z};
        distance = (t.to - t.from).Length();
    }
    // Must follow the corrections to the target above, as the steps use delta rather than the
    // target.
    t.delta = t.to - t.from;
    // For speed-based tweens a distance of 10 at speed 4 takes 2.5 seconds. A speed of zero or
    // less gives duration 0, which Step treats as a jump to the end.
    t.duration =
        t.speedBased ? (t.speedOrDuration > 1e-9f ? distance / t.speedOrDuration : 0) : t.speedOrDuration;
}

void Evaluate(TweenState& t, float raw) {
    // A backwards loop flips the progress before easing, so it retraces the same values in
    // reverse, and its raw end of 1 is the start value.
    float e = Evaluate(t.ease, t.backwards ? 1 - raw : raw);
    if (IsPath(t)) {
        Vec3 p = PathPoint(t, e);
        // A path keeps its points and shifts the result instead, by one whole start-to-end offset
        // for each loop done. Other kinds move their start value in Step.
        if (t.loopType == LoopType::Incremental) p += t.delta * static_cast<float>(t.completedLoops);
        Apply(t, p);
    } else {
        Apply(t, t.from + t.delta * e);
    }
}

void Finish(TweenState& t) {
    t.completed = true;
    // Dead before any callback runs, so the callback already sees the tween as complete and
    // inactive.
    MarkDead(t);
    if (t.onComplete) {
        // Moved out, not copied (a copy may allocate): the callback may replace it through its handle.
        auto fn = std::move(t.onComplete);
        t.onComplete = nullptr;
        fn();
    }
    // The handle is cleared before the wake, so the sequence is woken once only.
    if (t.waiting.valid()) Sequencer::Wake(std::exchange(t.waiting, {}));
}

// Runs the per-loop callback without copying it every loop. It is moved out while it runs, so that the
// callback can replace or clear it through its handle; it is put back unless that happened.
void CallStep(TweenState& t) {
    auto fn = std::move(t.onStep);
    t.onStep = nullptr;
    fn();
    if (!t.onStep) t.onStep = std::move(fn);
}

// Moves one tween on by dt. The order is delay, start, whole loops, then the position inside the
// current loop.
void Step(TweenState& t, float dt) {
    if (t.dead || t.paused) return;
    if (t.delayElapsed < t.delay) {
        t.delayElapsed += dt;
        if (t.delayElapsed < t.delay) return;
        // Time beyond the delay is not lost: with a delay of 0.5, 0.4 already waited and a dt of
        // 0.25, the tween starts with 0.15.
        dt = t.delayElapsed - t.delay;
    }
    if (!t.started) BeginPlay(t);
    t.elapsed += dt;
    // One long frame may hold several loops: a duration of 1 and 2.3 elapsed run two loops and
    // leave 0.3. The limit of 64 bounds the work per step; time left over stays in elapsed for the
    // next one.
    for (int guard = 0; guard < 64; ++guard) {
        if (t.duration <= 0 || t.elapsed < t.duration) break;
        // One loop is done.
        Evaluate(t, 1.0f);
        t.elapsed -= t.duration > 0 ? t.duration : 0;
        ++t.completedLoops;
        if (t.onStep) {
            CallStep(t);
            // The callback may have killed this tween, which must then neither finish nor move
            // again.
            if (t.dead) return;
        }
        bool more = t.loops < 0 || t.completedLoops < t.loops;
        if (!more) {
            Finish(t);
            return;
        }
        switch (t.loopType) {
            case LoopType::Restart:
                break;
            case LoopType::Yoyo:
                t.backwards = !t.backwards;
                break;
            case LoopType::Incremental:
                if (!IsPath(t)) {
                    // Shifts the start by one loop's change: from 0 to 2, the second loop runs
                    // from 2 to 4.
                    t.from = t.from + t.delta;
                    t.to = t.to + t.delta;
                }
                break;
        }
    }
    if (t.duration <= 0) {
        // Nothing to animate: jump to the end (an endless zero-length tween ends too, or it would spin
        // forever).
        Evaluate(t, 1.0f);
        ++t.completedLoops;
        if (t.onStep) CallStep(t);
        if (!t.dead) Finish(t);
        return;
    }
    Evaluate(t, t.elapsed / t.duration);
}
}  // namespace

// ---- Tween handle
// ----------------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease e) {
    // A default-made handle has no state; setters on it do nothing and still return the handle for
    // chaining.
    if (s_) s_->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Step compares the delay before anything else, so raising it on a moving tween holds the
    // tween until the added time has passed.
    if (s_) s_->delay = seconds;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (s_) {
        // Zero plays would have no end to reach, so it counts as one.
        s_->loops = loops == 0 ? 1 : loops;
        s_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetSpeedBased(bool on) {
    // Read only in BeginPlay, so it has to be set before the tween starts moving.
    if (s_) s_->speedBased = on;
    return *this;
}
Tween& Tween::SetRealTime(bool on) {
    if (s_) s_->realTime = on;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (s_) s_->onStep = std::move(fn);
    return *this;
}
Tween& Tween::SetTarget(Node* target) {
    // Node kinds keep their target, because it is also what they animate. For setter tweens it
    // only ties the tween's life to a node.
    if (s_ && (s_->kind == TweenKind::Float || s_->kind == TweenKind::Vec2)) Aim(*s_, target);
    return *this;
}
void Tween::Pause() {
    if (s_) s_->paused = true;
}
void Tween::Play() {
    if (s_) s_->paused = false;
}
void Tween::Kill() {
    // Runs no callback and writes no value; the entry leaves the list at the end of an Update
    // pass.
    if (s_) MarkDead(*s_);
}
bool Tween::IsActive() const {
    return s_ && !s_->dead;
}
bool Tween::IsComplete() const {
    return s_ && s_->completed;
}
void Tween::WakeOnComplete(const SequenceHandle& h) {
    if (s_) s_->waiting = h;
}
bool Tween::IsPlaying() const {
    return IsActive() && !s_->paused;
}
float Tween::Duration() const {
    // Before the start the length of a speed-based tween is not known yet, so the argument is
    // returned as it was given.
    return s_ ? (s_->started ? s_->duration : s_->speedOrDuration) : 0;
}
int Tween::CompletedLoops() const {
    return s_ ? s_->completedLoops : 0;
}

// ---- Factories
// -------------------------------------------------------------------------------------------------

Tween Tweens::Move(Node& n, Vec3 to, float d) {
    return Make(TweenKind::Move, &n, to, d);
}
Tween Tweens::MoveX(Node& n, float to, float d) {
    return Make(TweenKind::MoveX, &n, {to, 0, 0}, d);
}
Tween Tweens::MoveY(Node& n, float to, float d) {
    return Make(TweenKind::MoveY, &n, {0, to, 0}, d);
}
Tween Tweens::LocalMove(Node& n, Vec3 to, float d) {
    return Make(TweenKind::LocalMove, &n, to, d);
}
Tween Tweens::LocalMoveX(Node& n, float to, float d) {
    return Make(TweenKind::LocalMoveX, &n, {to, 0, 0}, d);
}
Tween Tweens::LocalMoveY(Node& n, float to, float d) {
    return Make(TweenKind::LocalMoveY, &n, {0, to, 0}, d);
}
Tween Tweens::Path(Node& n, std::vector<Vec3> points, float d, bool local) {
    Tween t =
        Make(local ? TweenKind::LocalPath : TweenKind::Path, &n, points.empty() ? Vec3{} : points.back(), d);
    // Still the tween just made, as nothing was added since Make. BeginPlay reads the points only
    // when the tween starts.
    Tweened().list.back()->points = std::move(points);
    return t;
}
Tween Tweens::Scale(Node& n, Vec3 to, float d) {
    return Make(TweenKind::Scale, &n, to, d);
}
Tween Tweens::Rotate(Node& n, float toDeg, float d, bool beyond360) {
    Tween t = Make(TweenKind::Rotate, &n, {toDeg, 0, 0}, d);
    Tweened().list.back()->beyond360 = beyond360;
    return t;
}
Tween Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float d) {
    Tween t = Make(TweenKind::Float, nullptr, {to, 0, 0}, d);
    Tweened().list.back()->getF = std::move(get);
    Tweened().list.back()->setF = std::move(set);
    return t;
}
Tween Tweens::Vector2(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float d) {
    Tween t = Make(TweenKind::Vec2, nullptr, {to.x, to.y, 0}, d);
    Tweened().list.back()->getV = std::move(get);
    Tweened().list.back()->setV = std::move(set);
    return t;
}

int Tweens::Kill(Node& n, bool complete) {
    // The node's count spares the walk over the list for nodes without tweens.
    if (NodeTweenCount::Of(n) <= 0) return 0;
    int count = 0;
    auto& list = Tweened().list;
    // Walks by index and holds its own shared pointer, because a completion callback may add
    // tweens and so move the list's storage.
    for (size_t i = 0; i < list.size(); ++i) {
        auto t = list[i];
        if (t->dead || t->target != &n) continue;
        ++count;
        if (complete) {
            // Without this the start value and delta would still be zero and the jump would go to
            // the wrong place.
            if (!t->started) BeginPlay(*t);
            Evaluate(*t, 1.0f);
            Finish(*t);
        } else {
            MarkDead(*t);
        }
    }
    return count;
}

void Tweens::KillTarget(Node& n, bool complete) {
    if (complete) {
        Kill(n, true);
        return;
    }
    if (NodeTweenCount::Of(n) <= 0) return;
    for (auto& t : Tweened().list)
        if (t->target == &n && !t->dead) {
            // Must come before the target is cleared, since it gives the node's count back through
            // that pointer. Clearing it then leaves no pointer to a node that may be about to go.
            MarkDead(*t);
            t->target = nullptr;
        }
}

bool Tweens::IsTweening(const Node& n) {
    if (NodeTweenCount::Of(n) <= 0) return false;
    for (auto& t : Tweened().list)
        if (!t->dead && t->target == &n) return true;
    return false;
}

int Tweens::ActiveCount() {
    int c = 0;
    // Dead entries may still be in the list until the next pass ends, so they are left out.
    for (auto& t : Tweened().list) c += !t->dead;
    return c;
}

void Tweens::Update(float scaledDelta, float realDelta) {
    auto& s = Tweened();
    s.updating = true;
    // The size is read again each round: a tween created by a callback joins at the back and is
    // stepped in this same pass.
    for (size_t i = 0; i < s.list.size(); ++i) {
        TweenState& t = *s.list[i];  // entries are only erased after the pass, so t stays alive
        if (t.dead) continue;
        // A node kind without a target has nothing to read or write, so it ends here, before Step
        // would use the pointer.
        if ((t.kind != TweenKind::Float && t.kind != TweenKind::Vec2) && !t.target) {
            MarkDead(t);
            continue;
        }
        Step(t, t.realTime ? realDelta : scaledDelta);
    }
    s.updating = false;
    if (s.dirty) {
        std::erase_if(s.list, [](const std::shared_ptr<TweenState>& t) { return t->dead; });
        s.dirty = false;
    }
}

void Tweens::Reset() {
    auto& s = Tweened();
    // Live tweens aim at live nodes (a node's destructor kills its tweens), so their counts can be given
    // back.
    for (auto& t : s.list) MarkDead(*t);
    if (s.updating) {  // called from a callback: erase after the pass
        s.dirty = true;
        return;
    }
    s.list.clear();
    s.dirty = false;
}

}  // namespace engine
