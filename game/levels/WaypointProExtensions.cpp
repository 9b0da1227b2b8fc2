/*
 * Turns a path name into movement of a node. The name is looked up through the WaypointManager,
 * the node's PathFollower is fetched or added, and the follow starts on the path found. The
 * remaining calls stop a follow or adjust a follower already in hand, and the adjusting ones
 * return it so that they can be chained.
 */
#include "game/levels/WaypointProExtensions.h"

#include <string>

#include "engine/core/Log.h"
#include "game/levels/Cooltimer.h"
#include "game/levels/WaypointManager.h"

namespace game::WaypointProExtensions {

namespace {

// The path by name, or nullptr after logging the one line a designer needs to find the typo.
const PathData* FindPath(std::string_view pathName) {
    const WaypointManager* manager = WaypointManager::instance();
    // No scene, no manager and no usable asset all end in the same log line.
    const PathData* path = manager ? manager->GetPathData(pathName) : nullptr;
    if (!path) engine::Log::Error("[WaypointManager] couldn't find path('" + std::string(pathName) + "')");
    return path;
}

}  // namespace

PathFollower& FollowPath(engine::Node& node, std::string_view pathName, float moveSpeed,
                         FollowType followType, FollowDirection followDirection) {
    const PathData* path = FindPath(pathName);
    // Fetched even when the path is missing, so there is a follower to return and chained calls
    // still work. In that case pathName keeps its earlier value and no new follow starts.
    PathFollower& follower = PathFollower::Create(node);
    if (path) {
        follower.pathName = std::string(pathName);
        follower.Follow(*path, moveSpeed, followType, followDirection);
    }
    return follower;
}

PathFollower& FollowPathToPoint(engine::Node& node, std::string_view pathName, engine::Vec2 targetPos,
                                float moveSpeed) {
    const PathData* path = FindPath(pathName);
    PathFollower& follower = PathFollower::Create(node);
    if (path) {
        follower.pathName = std::string(pathName);
        follower.FollowToPoint(*path, moveSpeed, targetPos);
    }
    return follower;
}

void StopFollowing(engine::Node& node) {
    PathFollower::Stop(node);
}

PathFollower& Duration(PathFollower& follower, float duration) {
    // The timer looks the follower up when it fires: it may have been removed meanwhile.
    engine::Node* n = &follower.node();
    Cooltimer::Set(follower, duration, [n] {
        if (PathFollower* f = n->GetComponent<PathFollower>()) f->StopFollowing();
    });
    return follower;
}

// The facing modes exclude each other: Flip(true) followed by LookForward(true) leaves only
// look-forward on.
PathFollower& Flip(PathFollower& follower, bool on) {
    follower.SetFlip(on);
    return follower;
}

PathFollower& LookForward(PathFollower& follower, bool on) {
    follower.SetLookForward(on);
    return follower;
}

PathFollower& SmoothLookForward(PathFollower& follower, bool on, float rotateSpeed) {
    follower.SetSmoothLookForward(on, rotateSpeed);
    return follower;
}

PathFollower& Log(PathFollower& follower, bool on) {
    follower.logMessage = on;
    return follower;
}

}  // namespace game::WaypointProExtensions
