/*
 * Feeds triangle geometry through Recast's voxel stages and packs the resulting polygons into a
 * Detour mesh of one tile. Input, settings and grid size are checked first, since Recast converts
 * them to integers without guarding against bad values. Each stage then consumes the previous
 * one's output: solid spans, open space, regions, contours, polygons and finally detail heights.
 * Intermediate results sit in owning handles, so an early return frees whatever exists. A failed
 * step gives a null mesh.
 */
#include "engine/navigation/recast_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "engine/core/format.h"
#include "engine/core/log.h"

namespace engine::nav_detail {
namespace {

// Recast reports its own failures through the context; they belong in the engine log.
class LogContext : public rcContext {
  public:
    // The base constructor switches on logging and timing; only the logging is wanted here.
    LogContext() : rcContext(true) { enableTimer(false); }

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // The length is passed explicitly, so the copy does not depend on a terminator in Recast's
        // buffer.
        std::string text = "NavMesh build: " + std::string(msg, static_cast<std::size_t>(len));
        // Progress messages match neither branch and are dropped.
        if (category == RC_LOG_ERROR) {
            Log::Error(text);
        } else if (category == RC_LOG_WARNING) {
            Log::Warning(text);
        }
    }
};

// Recast objects come from Recast's own allocator, so each handle has to return its object through
// the matching free function; a plain delete would bypass that allocator.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Largest grid side we voxelise; beyond it the level wants a tiled mesh.
constexpr int kMaxGridSide = 8192;

bool AllFinite(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Cells along one side of the bounds, in double: Recast's own int conversion overflows (and is
// undefined) for huge or far-apart geometry, which would slip past the size check as a negative.
double CellsAcross(float low, float high, float cellSize) {
    // The added half matches the rounding Recast applies before it truncates: 10 units at cell
    // size 0.25 give 40.5, which Recast cuts to 40 cells.
    return (static_cast<double>(high) - static_cast<double>(low)) / cellSize + 0.5;
}

std::string CellText(double cells) {
    char text[32];
    std::snprintf(text, sizeof text, cells < 1e9 ? "%.0f" : "%.3g", cells);
    return text;
}

// Every comparison is false for a NaN, so such a setting is refused too. The two cell sizes must
// be above zero because they are divisors later, and a slope below 90 keeps its cosine positive.
bool ValidSettings(const NavMeshBuildSettings& s) {
    return s.cellSize > 0 && s.cellHeight > 0 && s.agentHeight > 0 && s.agentRadius >= 0 &&
           s.agentClimb >= 0 && s.agentSlope >= 0 && s.agentSlope < 90 && s.minRegionArea >= 0;
}

// Recast area per triangle: the game's area + 1 where walkable, the null area elsewhere (the
// triangle still blocks). Winding is ignored: the slope test uses the normal's magnitude.
std::vector<unsigned char> RecastAreas(const NavMeshBuildInput& input, float slopeDegrees) {
    // Smallest upward share of a unit normal that still counts as walkable: 45 degrees gives about
    // 0.707.
    const float minUp = std::cos(slopeDegrees * Mathf::Deg2Rad);
    const auto& v = input.vertices();
    const auto& t = input.triangles();
    // Starts out all blocked, so a triangle skipped by the loop keeps the null area.
    std::vector<unsigned char> out(input.areas().size(), RC_NULL_AREA);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int area = input.areas()[i];
        if (area == NavMeshArea::NotWalkable) continue;
        auto at = [&](int k) {
            // Triangles hold vertex indices and vertices hold three floats each. Corner 1 of
            // triangle 2 is read from t[7]; if that index is 5, its position starts at v[15].
            std::size_t base = static_cast<std::size_t>(t[i * 3 + static_cast<std::size_t>(k)]) * 3;
            return Vector3(v[base], v[base + 1], v[base + 2]);
        };
        Vector3 n = Vector3::Cross(at(1) - at(0), at(2) - at(0));
        float len = n.magnitude();
        // A triangle with no surface has length zero and stays null, which also avoids dividing by
        // zero. The shift by one is needed because Recast's null area is 0, the same number as the
        // game's first area.
        if (len > 0 && std::fabs(n.y) / len > minUp) out[i] = static_cast<unsigned char>(area + 1);
    }
    return out;
}

}  // namespace

NavMeshPtr BuildDetourMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    LogContext ctx;
    if (input.empty()) {
        Log::Error("NavMesh build: no geometry");
        return nullptr;
    }
    if (!ValidSettings(s)) {
        Log::Error("NavMesh build: invalid settings");
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so voxel rounding does not let an agent
    // through a gap or up a step it cannot manage. With cell height 0.2, a height of 1.9 becomes
    // 10 cells and a climb of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Lengths become cells here and areas become cell counts below: at cell size 0.5, 12 units are
    // 24 cells and a merge area of 20 is 80 cells.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (s.cellSize * s.cellSize));
    // Detour refuses polygons with more corners than this.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;

    const float* verts = input.vertices().data();
    const int nverts = input.vertexCount();
    const int ntris = input.triangleCount();
    // Must come before the bounds, which would carry a bad coordinate into every size computed
    // from them.
    if (!AllFinite(input.vertices())) {
        Log::Error("NavMesh build: the geometry has a coordinate that is not a finite number");
        return nullptr;
    }
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    const double across = CellsAcross(cfg.bmin[0], cfg.bmax[0], cfg.cs);
    const double deep = CellsAcross(cfg.bmin[2], cfg.bmax[2], cfg.cs);
    // Written as a negated "at most" so that a NaN fails the test as well.
    if (!(across <= kMaxGridSide && deep <= kMaxGridSide)) {
        Log::Error("NavMesh build: the geometry is too large for cell size " +
                   FormatFloat(s.cellSize) + " (" + CellText(across) + " x " + CellText(deep) +
                   " cells)");
        return nullptr;
    }
    // Span heights are 13-bit cell counts; taller geometry would overflow Recast's conversions.
    const double tall = CellsAcross(cfg.bmin[1], cfg.bmax[1], cfg.ch);
    if (!(tall <= RC_SPAN_MAX_HEIGHT)) {
        Log::Error("NavMesh build: the geometry is too tall for cell height " +
                   FormatFloat(s.cellHeight) + " (" + CellText(tall) + " cells, at most " +
                   std::to_string(RC_SPAN_MAX_HEIGHT) + ")");
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Happens for thin geometry: 0.1 units at cell size 0.3 give 0.83, which truncates to 0 cells.
    if (cfg.width < 1 || cfg.height < 1) {
        // Recast indexes past an empty grid instead of refusing it.
        Log::Error("NavMesh build: the geometry has no width or depth (" +
                   std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)");
        return nullptr;
    }

    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        Log::Error("NavMesh build: could not create the height field");
        return nullptr;
    }
    std::vector<unsigned char> areas = RecastAreas(input, s.agentSlope);
    // Where the tops of overlapping spans lie within walkableClimb of each other, Recast keeps the
    // larger area number.
    if (!rcRasterizeTriangles(&ctx, verts, nverts, input.triangles().data(), areas.data(), ntris,
                              *solid, cfg.walkableClimb)) {
        return nullptr;
    }
    // This filter can make a blocked span walkable when it is a small step above a walkable one.
    // The next two only take walkability away, so they have to run afterwards to judge the final
    // set.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return nullptr;
    }
    // The compact field stands on its own, so the solid spans can go before the later stages
    // allocate more.
    solid.reset();
    // Shrinks the walkable area by the agent radius, so that paths for the agent's centre keep its
    // body off walls.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return nullptr;
    // The region step floods outwards from this distance field, so it cannot run without it.
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    // The border size is 0 because a single tile has no neighbours to overlap.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;

    std::unique_ptr<rcContourSet, FreeContours> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return nullptr;
    }
    std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
    // Samples heights from the compact field again, which is why that field is still alive here.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        return nullptr;
    }
    if (pmesh->npolys == 0) {
        Log::Error("NavMesh build: no walkable surface in " + std::to_string(ntris) + " triangles");
        return nullptr;
    }

    for (int i = 0; i < pmesh->npolys; ++i) {
        // Blocked spans get no region and so no polygon, which leaves values of at least 1. A
        // stored 4 becomes area 3 with flag 8.
        int area = pmesh->areas[i] - 1;  // back to the game's area index
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = AreaFlags(area);
    }

    // These fields only point into pmesh and dmesh, so both must outlive the dtCreateNavMeshData
    // call, which writes its own buffer. Zeroing the rest leaves the mesh without off-mesh
    // connections.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Agent sizes go in as world units here, not as the cell counts used in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("NavMesh build: Detour rejected the mesh (" + std::to_string(pmesh->nverts) +
                   " vertices, " + std::to_string(pmesh->npolys) + " polygons)");
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    // The flag hands the buffer to the mesh only once init succeeds; until then it belongs to this
    // function, hence the manual free on failure.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::Error("NavMesh build: could not load the mesh into Detour");
        return nullptr;
    }
    return mesh;
}

int CountPolygons(const dtNavMesh& mesh) {
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Tile slots that hold no data have a null header.
        if (tile != nullptr && tile->header != nullptr) count += tile->header->polyCount;
    }
    return count;
}

}  // namespace engine::nav_detail
