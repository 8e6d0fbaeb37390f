/*
 * Turns the scene's static colliders into world-space triangles for the navigation mesh build.
 * BuildFromStaticColliders starts an empty input, AddStaticColliders filters the engine's
 * colliders into it, and AddColliderShape picks the conversion by collider type. Boxes go in
 * directly, spheres and capsules become closed hulls, and meshes are transformed vertex by vertex.
 * Everything is added with the default walkable area, so slope and clearance are left to the
 * build.
 */
#include "engine/navigation/nav_mesh_from_colliders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Hull resolution for spheres and capsules: enough to block like the round shape once the
// agent radius is added, few enough triangles to keep the build quick.
constexpr int kSegments = 12;
// Three bands from pole to equator put the rings at 30, 60 and 90 degrees from the pole.
constexpr int kBandsPerCap = 3;
constexpr float kPi = 3.14159265358979f;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The pose the physics world gives the collider's shape, and the (absolute) scale of its sizes.
struct ShapePose {
    Vector3 centre;
    Quaternion rotation;
    Vector3 scale;
};

ShapePose PoseOf(const Collider& c) {
    const Transform& t = c.transform();
    Vector3 lossy = t.lossyScale();
    Quaternion rotation = t.rotation();
    // The centre offset uses the signed scale, so a mirrored object keeps its shape on the correct
    // side, while sizes use the absolute one. With scale x = -2 and center x = 1, the offset is -2
    // and the size factor 2.
    return {t.position() + rotation * Vector3::Scale(lossy, c.center), rotation, Abs(lossy)};
}

// A closed hull around a capsule lying along local Y (a sphere when halfCylinder is 0):
// rings from the top pole to the bottom one. The polygon rings are drawn around the circles,
// not inside them, so the hull never lets an agent cut into the shape.
void AddRoundHull(const ShapePose& pose, float radius, float halfCylinder, int axis,
                  NavMeshBuildInput& input) {
    struct Ring {
        float y;
        float radius;
    };
    std::vector<Ring> rings;
    // Pushes the corners out until the middle of each edge touches the circle. With 12 segments
    // the factor is 1 / cos(15 degrees), about 1.035.
    const float outward = 1.0f / std::cos(kPi / kSegments);
    // Starts at 1 because the pole is a single vertex, not a ring; the last step is the equator,
    // at full radius.
    for (int k = 1; k <= kBandsPerCap; ++k) {
        float theta = 0.5f * kPi * static_cast<float>(k) / kBandsPerCap;
        rings.push_back({halfCylinder + radius * std::cos(theta), radius * std::sin(theta)});
    }
    // A capsule needs a second equator at the other end of its cylinder. For a sphere the two
    // would coincide and form a band of no height, so it is left out: 5 rings for a sphere, 6 for
    // a capsule.
    for (int k = halfCylinder > 0 ? kBandsPerCap : kBandsPerCap - 1; k >= 1; --k) {
        float theta = 0.5f * kPi * static_cast<float>(k) / kBandsPerCap;
        rings.push_back({-halfCylinder - radius * std::cos(theta), radius * std::sin(theta)});
    }

    // Local (across, along, across) to the collider's axis.
    auto place = [&](float a, float along, float b) {
        // Swapping coordinates for X and Z mirrors the hull and flips its winding, which the build
        // input accepts.
        Vector3 local = axis == 0 ? Vector3(along, a, b)
                                  : (axis == 2 ? Vector3(a, b, along) : Vector3(a, along, b));
        return pose.centre + pose.rotation * local;
    };
    std::vector<Vector3> vertices;
    vertices.reserve(rings.size() * kSegments + 2);
    vertices.push_back(place(0, halfCylinder + radius, 0));
    for (const Ring& ring : rings) {
        for (int s = 0; s < kSegments; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / kSegments;
            float r = ring.radius * outward;
            vertices.push_back(place(r * std::cos(phi), ring.y, r * std::sin(phi)));
        }
    }
    vertices.push_back(place(0, -halfCylinder - radius, 0));

    const int ringCount = static_cast<int>(rings.size());
    const int bottom = static_cast<int>(vertices.size()) - 1;
    // Vertex 0 is the top pole and ring r starts at 1 + 12 * r. The modulo closes the ring: at(0,
    // 12) is vertex 1 again.
    auto at = [](int ring, int s) { return 1 + ring * kSegments + (s % kSegments); };
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(ringCount + 1) * kSegments * 6);
    for (int s = 0; s < kSegments; ++s) {
        indices.insert(indices.end(), {0, at(0, s), at(0, s + 1)});
        for (int r = 0; r + 1 < ringCount; ++r) {
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            indices.insert(indices.end(), {at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
        indices.insert(indices.end(), {bottom, at(ringCount - 1, s + 1), at(ringCount - 1, s)});
    }
    input.AddTriangles(vertices, indices);
}

bool AddMesh(const MeshCollider& mesh, const ShapePose& pose, NavMeshBuildInput& input) {
    // A mesh without triangles reports false, so it is not counted as gathered.
    if (mesh.triangles().empty()) return false;
    std::vector<Vector3> world;
    world.reserve(mesh.vertices().size());
    for (Vector3 v : mesh.vertices()) {
        world.push_back(pose.centre + pose.rotation * Vector3::Scale(v, pose.scale));
    }
    return input.AddTriangles(world, mesh.triangles());
}

}  // namespace

// An attached rigidbody rules a collider out however that body is configured. Character
// controllers are tested separately because they are colliders themselves and may have no
// rigidbody.
bool IsStaticNavigationCollider(const Collider& collider) {
    if (!collider.isActiveAndEnabled() || collider.isTrigger) return false;
    if (dynamic_cast<const CharacterController*>(&collider) != nullptr) return false;
    return !collider.attachedRigidbody();
}

bool AddColliderShape(const Collider& collider, NavMeshBuildInput& input) {
    const ShapePose pose = PoseOf(collider);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        // The pose's scale is already absolute; the outer Abs covers a negative component in the
        // box's own size.
        input.AddBox(pose.centre, Abs(Vector3::Scale(box->size, pose.scale)), pose.rotation);
        return true;
    }
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // The largest axis scale keeps the shape round: radius 0.5 under scale (1, 2, 3) becomes
        // 1.5.
        float s = std::max({pose.scale.x, pose.scale.y, pose.scale.z});
        AddRoundHull(pose, std::fabs(sphere->radius) * s, 0, 1, input);
        return true;
    }
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        // Sized as the physics world sizes it.
        int axis = std::clamp(capsule->direction, 0, 2);
        float along = pose.scale[axis];
        float across = axis == 0   ? std::max(pose.scale.y, pose.scale.z)
                       : axis == 1 ? std::max(pose.scale.x, pose.scale.z)
                                   : std::max(pose.scale.x, pose.scale.y);
        float radius = std::fabs(capsule->radius) * across;
        // The height includes both caps. Radius 0.5 and height 2 leave a half cylinder of 0.5; at
        // height 0.8 the clamp gives 0, and the hull becomes a sphere of radius 0.5.
        float halfCylinder = std::max(std::fabs(capsule->height) * along - 2 * radius, 0.0f) / 2;
        AddRoundHull(pose, radius, halfCylinder, axis, input);
        return true;
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        return AddMesh(*mesh, pose, input);
    }
    // Collider types not handled above add nothing and are not counted.
    return false;
}

int AddStaticColliders(const Engine& engine, NavMeshBuildInput& input, int layerMask) {
    int added = 0;
    for (const Ref<Collider>& ref : engine.FindObjectsOfType<Collider>()) {
        const Collider* c = ref.get();
        // The reference is checked for null before the collider is examined.
        if (c == nullptr || !IsStaticNavigationCollider(*c)) continue;
        if (!LayerMask(layerMask).Contains(c->gameObject().layer())) continue;
        if (AddColliderShape(*c, input)) ++added;
    }
    return added;
}

bool NavMesh::BuildFromStaticColliders(const NavMeshBuildSettings& settings, int layerMask) {
    NavMeshBuildInput input;
    int colliders = AddStaticColliders(engine_, input, layerMask);
    Log::Info("NavMesh gathered " + std::to_string(colliders) + " static colliders");
    // The count is only logged. With no colliders found, Build still receives the empty input and
    // its result is returned.
    return Build(input, settings);
}

}  // namespace engine
