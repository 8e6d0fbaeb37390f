#pragma once
// Navigation input from the scene's static colliders: what the physics world treats as fixed
// scenery is what agents walk on and around. Boxes go in as boxes, spheres and capsules as
// coarse closed triangle hulls that cover the real shape, static meshes as their triangles, all
// in world space as the physics world places them (rotation, lossy scale, collider centre).

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/physics/layers.h"

namespace engine {

class Collider;

// A collider that belongs in the navigation mesh: enabled, on an active object, solid (not a
// trigger), not moved by a rigid body and not a character controller.
bool IsStaticNavigationCollider(const Collider& collider);

// Adds the world-space shape of every static navigation collider whose object's layer is in
// layerMask. Returns how many colliders were added.
int AddStaticColliders(const Engine& engine, NavMeshBuildInput& input, int layerMask = kAllLayers);

// Adds one collider's shape, whatever its kind (no static check). False for a kind it cannot
// turn into geometry (an empty mesh).
bool AddColliderShape(const Collider& collider, NavMeshBuildInput& input);

}  // namespace engine
