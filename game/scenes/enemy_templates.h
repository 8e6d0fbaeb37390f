#pragma once
// The enemy templates of the gameplay scenes, built from primitives: the target dummy, the
// patrolling robot, the soldier, and the wandering creeper and trooper, each with its remains.

#include "engine/core/scene.h"

namespace game {

// The dummy robot: a DamageManager on the root, head and body colliders with BodyPartDamage.
engine::Prefab TargetDummyPrefab();

// Patrols the level's waypoints until it sees the player or is touched or hit, then follows and
// shoots. Its sight sphere and touch volume sit on children with their own kinematic bodies, so
// the health holder on the root hears only the contacts of the hull and head.
engine::Prefab RobotPrefab();

// Patrols, notices the player in its sight sphere, runs up and shoots rays; a DamageManager with
// body, head and leg receivers takes the hits.
engine::Prefab SoldierPrefab();

// Wanders around where it was placed, runs at the player it sees and strikes at arm's length.
engine::Prefab CreeperPrefab();

// Wanders by root motion and stops to watch a player it sees along a clear ray.
engine::Prefab TrooperPrefab();

}  // namespace game
