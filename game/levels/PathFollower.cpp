/*
 * Moves a node along a path's line points, one step a frame. Follow and FollowToPoint store the
 * settings, stop any earlier run, choose the line point nearest the node and start a sequence. The
 * sequence heads for the current point with MoveTowards and, once IsOn accepts it, takes another
 * from NextIndex. The path is held by pointer and read every frame, so it must outlive the run. A
 * run that reaches the path's end may hand the node to a tween towards its grid slot.
 */
#include "game/levels/PathFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/flow/Tween.h"
#include "game/levels/LevelMessages.h"
#include "game/levels/LoadMap.h"

namespace game {

using engine::Vec3;

std::string_view Name(FollowType v) {
    switch (v) {
        case FollowType::Once:
            return "Once";
        case FollowType::Loop:
            return "Loop";
        case FollowType::PingPong:
            return "PingPong";
    }
    return "?";
}

namespace {

// Stream formatting keeps log lines short: 2.5 prints as "2.5", where std::to_string would give
// "2.500000".
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The point of segment a-b closest to p, measured in the plane (paths are flat; z is ignored).
float SegmentDistanceSqr(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = Vec3::Dot(ab, ab);
    // A segment of two equal control points is its first point.
    const float t = len2 > 0 ? Vec3::Dot(p - a, ab) / len2 : 0.0f;
    // t is the share of the way from a to b, held to the segment's ends. For a (0,0), b (4,0) and
    // p (1,3), t is 4/16 = 0.25, c is (1,0) and the result 9; for p (6,3), t is 1.5, so c is b and
    // the result 4 + 9 = 13.
    const Vec3 c = t < 0 ? a : (t > 1 ? b : a + ab * t);
    const float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy;
}

}  // namespace

// A node's existing follower is reused with its earlier settings, and a run in progress goes on
// until Follow, FollowToPoint or StopFollowing ends it.
PathFollower& PathFollower::Create(engine::Node& node) {
    PathFollower* f = node.GetComponent<PathFollower>();
    if (!f) f = &node.AddComponent<PathFollower>();
    f->_transform = &node;
    return *f;
}

void PathFollower::Stop(engine::Node& node) {
    if (PathFollower* f = node.GetComponent<PathFollower>()) {
        f->StopFollowing();
        f->Destroy();
    }
}

// The three facing modes exclude one another. Each setter clears the other two even when called
// with false, so SetFlip(false) leaves the node with no facing at all.
void PathFollower::SetFlip(bool on) {
    _flip = on;
    _lookForward = _smoothLookForward = false;
}

void PathFollower::SetLookForward(bool on) {
    _lookForward = on;
    _flip = _smoothLookForward = false;
}

void PathFollower::SetSmoothLookForward(bool on, float rotSpeed) {
    _smoothLookForward = on;
    rotateSpeed = rotSpeed;
    _flip = _lookForward = false;
}

// Searches in two steps: the nearest control segment, then the nearest of that segment's line
// points. Segment 2 covers indices 40 to 60, both ends included. With fewer than two control
// points the segment stays 0, so only the first 21 line points are considered.
int PathFollower::StartIndex(const PathData& path, Vec3 pos) {
    const auto& ctrl = path.points;
    int segment = 0;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k + 1 < ctrl.size(); ++k) {
        const float d = SegmentDistanceSqr(pos, ctrl[k], ctrl[k + 1]);
        if (d < best) {  // strictly closer: a tie keeps the earlier segment
            best = d;
            segment = static_cast<int>(k);
        }
    }
    const int last = static_cast<int>(path.linePoints.size()) - 1;
    if (last < 0) return 0;
    // Held to the last index in case the polyline is shorter than the control points imply:
    // segment 3 of a path with 50 line points would start at 60 and becomes 49.
    const int first = std::min(segment * kLinePointsPerSegment, last);
    const int end = std::min(first + kLinePointsPerSegment, last);
    int index = first;
    float bestPoint = std::numeric_limits<float>::infinity();
    for (int i = first; i <= end; ++i) {
        const float d = (path.linePoints[static_cast<std::size_t>(i)] - pos).SqrLength();
        if (d < bestPoint) {
            bestPoint = d;
            index = i;
        }
    }
    return index;
}

// For 5 points going forward from index 4, Once gives -1, Loop gives 0, and PingPong turns
// `direction` round and gives 3. Going backward from 0, Loop gives 4 and PingPong 1. On a path of
// one point PingPong yields -1 or 1, which the sequences clamp back to 0 on their next pass.
int PathFollower::NextIndex(int index, int count, FollowType type, FollowDirection& direction) {
    const int last = count - 1;
    const bool forward = direction == FollowDirection::Forward;
    const bool atEnd = forward ? index >= last : index <= 0;
    if (!atEnd) return forward ? index + 1 : index - 1;
    switch (type) {
        case FollowType::Once:
            return -1;
        case FollowType::Loop:
            return forward ? 0 : last;
        case FollowType::PingPong:
            direction = forward ? FollowDirection::Backward : FollowDirection::Forward;
            return forward ? index - 1 : index + 1;
    }
    return -1;
}

void PathFollower::Follow(const PathData& path, float speed, FollowType type, FollowDirection direction) {
    pathData = &path;
    moveSpeed = speed;
    followType = type;
    followDirection = direction;
    // The old run has to end first: two live sequences would both move the node and share
    // _currentIndex.
    StopFollowing();
    _currentIndex = StartIndex(path, Target().position());
    follow_ = StartSequence(FollowSequence());
}

void PathFollower::FollowToPoint(const PathData& path, float speed, engine::Vec2 targetPos) {
    pathData = &path;
    moveSpeed = speed;
    followType = FollowType::Once;
    StopFollowing();
    _currentIndex = StartIndex(path, Target().position());
    // The target becomes the index of a line point near targetPos, so the run ends on the path and
    // not at targetPos itself. From index 12, a target of 30 runs forward; a target of 12 or less
    // runs backward.
    const int targetIndex = StartIndex(path, Vec3(targetPos));
    followDirection = targetIndex <= _currentIndex ? FollowDirection::Backward : FollowDirection::Forward;
    followToPoint_ = StartSequence(FollowToPointSequence(targetIndex));
}

// Ends the two sequences only. The glide begun by EndOfPath is a tween and is not held in either
// handle.
void PathFollower::StopFollowing() {
    StopSequence(follow_);
    StopSequence(followToPoint_);
}

bool PathFollower::IsFollowing() const {
    return engine::Sequencer::IsRunning(follow_) || engine::Sequencer::IsRunning(followToPoint_);
}

// -1 stands for both no path and an empty one; the sequences leave on any negative value.
int PathFollower::LastIndex() const {
    return pathData ? static_cast<int>(pathData->linePoints.size()) - 1 : -1;
}

int PathFollower::EndIndex() const {
    return followDirection == FollowDirection::Forward ? LastIndex() : 0;
}

// Reads the path without checks, so callers must first see that LastIndex() is not negative and
// clamp the index. Comparing squares avoids a square root.
bool PathFollower::IsOn(int index) const {
    const Vec3 p = pathData->linePoints[static_cast<std::size_t>(index)];
    return (p - Target().position()).SqrLength() < kOnPointSqr;
}

void PathFollower::MoveTowards(Vec3 target) {
    engine::Node& n = Target();
    const Vec3 pos = n.position();
    Vec3 to = target - pos;
    // Keeps the turn in the plane even if the path point and the node differ in depth.
    to.z = 0;
    if (_flip) {
        // Rotations are about z only, so the mirror is the sign of the x scale.
        Vec3 s = n.localScale();
        // fabs drops the old sign, so repeated flips keep the size: a scale of -0.8 becomes 0.8
        // when the target lies to the right. A target straight above or below counts as right.
        s.x = (target.x - pos.x >= 0 ? 1.0f : -1.0f) * std::fabs(s.x);
        n.SetLocalScale(s);
    } else if (_lookForward) {
        n.SetUp(to);
    } else if (_smoothLookForward) {
        // The clamp keeps a long frame from turning past the wanted direction. A rotateSpeed of 5
        // over 0.02 s blends in a tenth of it.
        const float t = engine::Clamp01(rotateSpeed * engine::Time::SmoothDeltaTime());
        n.SetUp(Vec3::Lerp(n.up(), to.Normalized(), t));
    }
    n.SetPosition(Vec3::MoveTowards(pos, target, moveSpeed * engine::Time::SmoothDeltaTime()));
}

void PathFollower::EndOfPath() {
    // A once-through enemy of a wave that does not loop glides back into its grid slot.
    const InfoMap* wave = LoadMap::infoMap;
    // This is the wave running now, whichever wave the node came from. Without a running wave the
    // glide still takes place.
    if (wave && wave->Loop) return;
    engine::Node& n = Target();
    for (const auto& c : n.components()) {
        // Any component that implements PathEnemy will do, and the first live one decides. A node
        // without one stays where the path ended.
        if (auto* enemy = dynamic_cast<const PathEnemy*>(c.get()); enemy && !c->IsDestroyed()) {
            engine::Tweens::LocalMove(n, enemy->PosInit(), 1.0f);
            return;
        }
    }
}

engine::Sequence PathFollower::FollowSequence() {
    // The wait lets the caller still set pathName, logMessage or the facing after Follow has
    // returned.
    co_await engine::NextFrame();
    if (logMessage) {
        engine::Log::Message("[" + Target().name() + "] Follow() Path:" + pathName +
                             ", Type:" + std::string(Name(followType)) + ", Speed:" + Number(moveSpeed));
    }
    while (true) {
        // Path and index are members that may change between frames, so both are checked again on
        // every pass before use.
        const int last = LastIndex();
        if (last < 0) co_return;  // an empty path: nothing to follow
        _currentIndex = std::clamp(_currentIndex, 0, last);
        if (!IsOn(_currentIndex)) {
            MoveTowards(pathData->linePoints[static_cast<std::size_t>(_currentIndex)]);
        } else if (followType == FollowType::Once && _currentIndex == EndIndex()) {
            // The end is caught before NextIndex is asked, so a Once run does not store the -1
            // that would come back.
            EndOfPath();
            co_return;
        } else {
            // A frame either moves the node or advances the index, so each point reached takes one
            // frame without movement.
            _currentIndex = NextIndex(_currentIndex, last + 1, followType, followDirection);
        }
        co_await engine::NextFrame();
    }
}

engine::Sequence PathFollower::FollowToPointSequence(int targetIndex) {
    co_await engine::NextFrame();
    if (logMessage) {
        engine::Log::Message("[" + Target().name() + "] FollowToPoint() Path:" + pathName +
                             ", Speed:" + Number(moveSpeed));
    }
    while (true) {
        const int last = LastIndex();
        if (last < 0) co_return;
        // Tested before the end of the path, so a target that is also the last point stops the
        // node there without the glide of EndOfPath.
        if (IsOn(std::clamp(targetIndex, 0, last))) co_return;
        _currentIndex = std::clamp(_currentIndex, 0, last);
        if (!IsOn(_currentIndex)) {
            MoveTowards(pathData->linePoints[static_cast<std::size_t>(_currentIndex)]);
        } else if (_currentIndex == EndIndex()) {
            EndOfPath();
            co_return;
        } else {
            _currentIndex = NextIndex(_currentIndex, last + 1, followType, followDirection);
        }
        co_await engine::NextFrame();
    }
}

}  // namespace game
