#pragma once
// The calls the rest of the game makes to follow waypoint paths by name. Each takes the moving node (or its
// follower) first; the follower calls chain.
//
//   WaypointProExtensions::FollowPath(node, "swoop_left", 4.0f, FollowType::Once, FollowDirection::Forward)
//       .SetLookForward(true);
#include <string_view>

#include "engine/core/Node.h"
#include "game/levels/PathFollower.h"

namespace game::WaypointProExtensions {

// Finds the path and starts following it; a missing path logs "[WaypointManager] couldn't find
// path('<name>')" and the node does not move. Returns the node's follower either way.
PathFollower& FollowPath(engine::Node& node, std::string_view pathName, float moveSpeed,
                         FollowType followType, FollowDirection followDirection);
// The same, following only as far as the path point closest to `targetPos`.
PathFollower& FollowPathToPoint(engine::Node& node, std::string_view pathName, engine::Vec2 targetPos,
                                float moveSpeed);
void StopFollowing(engine::Node& node);
// Stops the follower's following after `duration` seconds.
PathFollower& Duration(PathFollower& follower, float duration);
PathFollower& Flip(PathFollower& follower, bool on);
PathFollower& LookForward(PathFollower& follower, bool on);
PathFollower& SmoothLookForward(PathFollower& follower, bool on, float rotateSpeed);
PathFollower& Log(PathFollower& follower, bool on);

}  // namespace game::WaypointProExtensions
