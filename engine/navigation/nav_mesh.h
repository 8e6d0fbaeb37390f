#pragma once
// The navigation mesh of the current scene and the crowd that moves its agents.
// A scene builder calls Build (or BuildFromStaticColliders) once with its walkable static geometry;
// agents (NavMeshAgent) join the crowd while they are enabled, and the crowd is stepped in game
// time after Update.

#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/navigation/recast_build.h"
#include "engine/physics/layers.h"

namespace engine {

class NavMeshAgent;

struct NavMeshHit {
    Vector3 position{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity()};
    float distance = std::numeric_limits<float>::infinity();
    int mask = 0;  // area bit of the polygon hit
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

class NavMesh : public EngineSystem {
  public:
    static constexpr int AllAreas = -1;

    explicit NavMesh(Engine& engine);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh (agents already enabled join the new crowd where they stand).
    // Logs the polygon count; a failed build logs why and leaves no mesh.
    bool Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings = {});
    // Builds from every static, solid, enabled collider on an active object in layerMask (see
    // nav_mesh_from_colliders.h): the scenery the physics world collides with.
    bool BuildFromStaticColliders(const NavMeshBuildSettings& settings = {},
                                  int layerMask = kAllLayers);
    // Drops the mesh; agents stay registered and rejoin when a mesh is built.
    void Clear();
    bool hasMesh() const { return mesh_ != nullptr; }
    int polygonCount() const { return polygonCount_; }
    const NavMeshBuildSettings& settings() const { return settings_; }

    // The nearest point of the current engine's mesh within maxDistance of sourcePosition, in
    // the areas of areaMask. False (hit.position infinite) when there is none.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask);
    // Corners of the shortest path between the mesh points nearest to source and target.
    // A target that cannot be reached gives a partial path to the closest reachable point.
    static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
    bool Sample(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) const;
    bool FindPath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);

    // Path requests handed to Detour per frame; later ones wait their turn (round robin), so a
    // crowd that is all given new destinations at once does not stall a frame.
    int pathRequestBudget = 8;
    // A destination that moves by less than this drags the end of the current path along
    // instead of asking for a new path; agents chasing a moving player replan rarely.
    float replanDistance = 1.0f;

    int pathRequestsLastFrame() const { return pathRequestsLastFrame_; }
    int crowdAgentCount() const;
    int crowdCapacity() const { return capacity_; }

    // The Detour objects, for tools and benchmarks.
    const dtNavMesh* detourNavMesh() const { return mesh_.get(); }
    dtCrowd* detourCrowd() { return crowd_.get(); }

    void AfterUpdate(float deltaTime) override;
    void OnComponentRemoved(Component& component) override;
    void OnSceneLoaded() override;
    // After animation, so root motion handed to an agent moves it in the same frame.
    int order() const override { return 50; }

  private:
    friend class NavMeshAgent;

    // NavMeshAgent calls these.
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool AddToCrowd(NavMeshAgent& agent, Vector3 feet);
    void RemoveFromCrowd(NavMeshAgent& agent);
    // Recast's surface lies one cell height above the geometry; world points are moved by it
    // on the way in and out, so agents stand on the floor itself.
    Vector3 FromMesh(const float* p) const;
    void ToMesh(Vector3 v, float* out) const;
    // The mesh point (in mesh space) nearest to a world point, for destinations.
    bool MapToMesh(Vector3 point, dtPolyRef& ref, Vector3& onMesh) const;
    dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent);
    const dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;
    bool MoveAgentTo(NavMeshAgent& agent, Vector3 feet);

    bool EnsureCapacity();
    void ResetCrowd(int capacity);
    void SyncBeforeStep(NavMeshAgent& agent, dtCrowdAgent& ca);
    void HandleDestination(NavMeshAgent& agent, dtCrowdAgent& ca);
    void IssuePathRequests();
    void SyncAfterStep(NavMeshAgent& agent, dtCrowdAgent& ca, float dt);
    void ApplyParameters(NavMeshAgent& agent, dtCrowdAgent& ca);
    static void Park(NavMeshAgent& agent, dtCrowdAgent& ca, bool park);
    dtQueryFilter FilterFor(int areaMask) const;

    Engine& engine_;
    NavMeshBuildSettings settings_;
    nav_detail::NavMeshPtr mesh_;
    nav_detail::NavMeshQueryPtr query_;
    nav_detail::CrowdPtr crowd_;
    int polygonCount_ = 0;
    int capacity_ = 0;
    bool builtDuringSceneBuild_ = false;

    std::vector<Ref<NavMeshAgent>> agents_;  // enabled agents, in order of joining
    std::vector<Ref<NavMeshAgent>> slots_;   // crowd index -> agent
    std::size_t requestCursor_ = 0;
    int pathRequestsLastFrame_ = 0;
    float largestRadius_ = 0;  // of any agent so far: how near an idle agent looks for overlaps
    std::vector<dtPolyRef> pathScratch_;
    std::vector<float> cornerScratch_;
};

}  // namespace engine
