#pragma once
// What the level loader says to the things it spawns, and what it needs to know about them. The loader never
// includes an enemy, meteor, boss or pickup header: the spawned kinds implement these small interfaces and
// the loader reaches them with engine::Send (a node without a receiver ignores the message) or GetComponent.
//
//   Enemy (grid and path waves):  SetBonusReceiver, GridInitReceiver, PathEnemy, CountsForWave
//   Barrier and other Enemy kinds: as Enemy (they derive from it)
//   Meteor (ThienThach):           SetBonusReceiver, MeteorInitReceiver, CountsForWave
//   Space ship (EnemySpace):       as Enemy, and SpaceShipReceiver
//   Boss:                          BossInitReceiver, MoveDoneReceiver; never CountsForWave
//
// The wave check ("is the field clear?") looks for any component implementing CountsForWave on a node that is
// active in the hierarchy, under the formation root and under the meteor root. That is the one way the loader
// counts: a kind that must hold the next wave back implements the marker, nothing else is needed.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/Types.h"
#include "game/levels/MapData.h"

namespace game {

// The weapon bonus an enemy or meteor drops when destroyed; the spawners always send TypeBullet::None first
// so that a reused instance never keeps an old bonus.
struct SetBonusReceiver {
    virtual void SetBonus(TypeBullet value) = 0;

  protected:
    ~SetBonusReceiver() = default;
};

// A grid enemy's entry: the points to fly (formation root space, the last one is its slot), its slot record
// and the wave's Time (the flight lasts time / 0.54 seconds).
struct GridInit {
    std::vector<engine::Vec3> path;
    InfoEnemy info;
    float time = 0;
};
struct GridInitReceiver {
    virtual void Init(const GridInit& param) = 0;

  protected:
    ~GridInitReceiver() = default;
};

struct MeteorInitReceiver {
    virtual void Init(const InfoEnemy& info) = 0;

  protected:
    ~MeteorInitReceiver() = default;
};

// A space ship of a wave's SpaceShips list, started by the space-ship spawner after the entry's Delay.
struct SpaceShipReceiver {
    virtual void InitEnemy(const InfoEnemy& prInfo) = 0;

  protected:
    ~SpaceShipReceiver() = default;
};

// The boss starts its behaviour from Init (at once) and MoveDone (when it has flown down into the field).
struct BossInitReceiver {
    virtual void Init() = 0;

  protected:
    ~BossInitReceiver() = default;
};
struct MoveDoneReceiver {
    virtual void MoveDone() = 0;

  protected:
    ~MoveDoneReceiver() = default;
};

// A path-wave enemy. SetPath places it on the path's start point, waits out its Delay and starts following
// (the spawner calls it one frame after placing the enemy). PosInit is its grid slot in the formation root's
// space: a once-through follower glides back there at the end of its path while the wave does not loop.
struct PathEnemy {
    virtual void SetPath(const std::string& namePath, const InfoEnemy& info, float speed, bool rotation) = 0;
    virtual engine::Vec3 PosInit() const = 0;

  protected:
    ~PathEnemy() = default;
};

// Marker: an active component of this kind holds the next wave back (see the top of this file).
struct CountsForWave {
    virtual ~CountsForWave() = default;
};

}  // namespace game
