#pragma once
// Moves its node along a waypoint path's polyline, point by point at a constant speed: once, in a loop or
// back and forth, optionally turning the node to face its direction of travel. The game's path-wave enemies
// follow their paths forwards, once or in a loop; the rest (backward and back-and-forth following, following
// to a point, mirroring, smooth turning) is there for other callers.
#include <string>

#include "engine/core/Node.h"
#include "engine/flow/Sequence.h"
#include "game/levels/PathData.h"

namespace game {

enum class FollowType : int32_t { Once = 0, Loop = 1, PingPong = 2 };
enum class FollowDirection : int32_t { Forward = 0, Backward = 1 };

std::string_view Name(FollowType v);

class PathFollower : public engine::Behaviour<PathFollower> {
  public:
    bool logMessage = false;
    const PathData* pathData = nullptr;  // an asset of the store's cache, which outlives every follow
    FollowType followType = FollowType::Once;
    FollowDirection followDirection = FollowDirection::Forward;  // changes while following back and forth
    float moveSpeed = 10;                                        // world units per second
    float rotateSpeed = 10;
    bool _flip = false;               // mirror the node by the direction of travel
    bool _lookForward = false;        // point the node's up axis at the target point
    bool _smoothLookForward = false;  // turn the up axis gradually towards the target point
    engine::Node* _transform = nullptr;
    int _currentIndex = 0;
    std::string pathName;  // for the log line; set by the extensions that look the path up by name

    // The node's follower, added when missing.
    static PathFollower& Create(engine::Node& node);
    // Stops the node's following and removes its follower, if it has one.
    static void Stop(engine::Node& node);

    // At most one facing flag is on: each setter clears the other two.
    void SetFlip(bool on);
    void SetLookForward(bool on);
    void SetSmoothLookForward(bool on, float rotSpeed);

    void Follow(const PathData& path, float speed, FollowType type, FollowDirection direction);
    void FollowToPoint(const PathData& path, float speed, engine::Vec2 targetPos);
    void StopFollowing();
    bool IsFollowing() const;

    // Where a follow from `pos` starts: the closest line point of the closest control segment.
    static int StartIndex(const PathData& path, engine::Vec3 pos);
    // The index after `index` for the type and direction; may turn the direction round (PingPong).
    static int NextIndex(int index, int count, FollowType type, FollowDirection& direction);

    // The node counts as on a point closer than this (squared distance).
    static constexpr float kOnPointSqr = 0.1f;

  private:
    engine::Node& Target() const { return _transform ? *_transform : node(); }
    int LastIndex() const;
    int EndIndex() const;
    bool IsOn(int index) const;
    void MoveTowards(engine::Vec3 target);
    void EndOfPath();
    engine::Sequence FollowSequence();
    engine::Sequence FollowToPointSequence(int targetIndex);

    engine::SequenceHandle follow_;
    engine::SequenceHandle followToPoint_;
};

}  // namespace game
