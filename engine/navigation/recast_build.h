#pragma once
// Owning handles for Detour objects and the Recast pipeline that turns build input into a
// single-tile Detour mesh. Used by NavMesh; the game never sees these.

#include <memory>

#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "engine/navigation/nav_mesh_build_input.h"

namespace engine::nav_detail {

struct FreeNavMesh {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeNavMeshQuery {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct FreeCrowd {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, FreeNavMesh>;
using NavMeshQueryPtr = std::unique_ptr<dtNavMeshQuery, FreeNavMeshQuery>;
using CrowdPtr = std::unique_ptr<dtCrowd, FreeCrowd>;

// Flags of a polygon of the given area (what area masks select).
inline unsigned short AreaFlags(int area) {
    return static_cast<unsigned short>(1u << area);
}

// Voxelises the input and builds the mesh. Failures are logged and give null.
NavMeshPtr BuildDetourMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings);

// Polygons in a built mesh.
int CountPolygons(const dtNavMesh& mesh);

}  // namespace engine::nav_detail
