#include "engine/navigation/nav_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "DetourCommon.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace engine {
namespace {

constexpr int kInitialCapacity = 64;
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxSampledPolys = 128;
// Below this speed an agent keeps its heading (no spinning on the spot).
constexpr float kMinTurnSpeed = 0.1f;
// Arrival: within this much of the stopping point the agent is nudged onto it and halts,
// instead of creeping in under the crowd's own end-of-path slowdown.
constexpr float kArrivalSlack = 0.05f;
// A dragged path end that lands farther than this from the destination asks for a new path.
constexpr float kTrackTolerance = 0.1f;
// Someone else moved the object if it is this far from where the crowd put it.
constexpr float kExternalMoveTolerance = 1e-3f;
// Destinations farther than this from any mesh point are refused.
constexpr float kDestinationSearch = 10.0f;
// The crowd's proximity grid is made of cells three times the radius it is given. Cells of six
// agent radii let a walking agent's look (four radii each way) span two or three cells a side
// instead of three or four, so it walks far fewer bucket chains.
constexpr float kGridRadiusScale = 2.0f;
// An agent with this many neighbours (half of those Detour keeps) after the last step is in a
// crowd: it takes the coarsest avoidance search and skips the per-frame shortcut test along its
// path. Packed in, it can barely move, so neither buys anything, and both cost most there (every
// avoidance sample is tested against every neighbour).
constexpr int kCrowdedNeighbours = DT_CROWDAGENT_MAX_NEIGHBOURS / 2;
// A crowded agent whose best way on is under half the speed it wants is stuck in a crush: it
// waits this many steps (a third of a second at 60 steps a second), then pushes on for a few
// before it judges again. Stuck again, it waits twice as long, then three times (a second), until
// it finds a way on. Pushing all the time gets it little further, and a crush of agents each
// searching and looking round every step costs more than the rest of a level together.
constexpr int kCrushWaitSteps = 20;
constexpr int kCrushMostWaits = 3;
constexpr int kCrushPushSteps = 2;
constexpr float kCrushSpeedShare = 0.5f;

// Plain copies: velocities, and points already in mesh space.
Vector3 FromFloats(const float* p) {
    return {p[0], p[1], p[2]};
}
void ToFloats(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Detour avoidance settings for Low, Medium, Good and High quality (index = type - 1).
void SetAvoidanceQualities(dtCrowd& crowd) {
    struct Quality {
        unsigned char divs, rings, depth;
    };
    static constexpr std::array<Quality, 4> kQualities{
        {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}}};
    dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    for (std::size_t i = 0; i < kQualities.size(); ++i) {
        params.adaptiveDivs = kQualities[i].divs;
        params.adaptiveRings = kQualities[i].rings;
        params.adaptiveDepth = kQualities[i].depth;
        crowd.setObstacleAvoidanceParams(static_cast<int>(i), &params);
    }
}

}  // namespace

NavMesh::NavMesh(Engine& engine) : engine_(engine) {
    pathScratch_.resize(kMaxPathPolys);
    cornerScratch_.resize(kMaxPathPolys * 3);
}

NavMesh::~NavMesh() {
    for (auto& ref : agents_) {
        if (NavMeshAgent* a = ref.get()) {
            a->system_ = nullptr;
            a->crowdIndex_ = -1;
        }
    }
}

// ---- building ----

bool NavMesh::Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings) {
    Clear();
    builtDuringSceneBuild_ = engine_.isBuilding();
    nav_detail::NavMeshPtr mesh = nav_detail::BuildDetourMesh(input, settings);
    if (!mesh) {
        Log::Error("NavMesh build failed: the scene has no navigation mesh");
        return false;
    }
    nav_detail::NavMeshQueryPtr query(dtAllocNavMeshQuery());
    nav_detail::CrowdPtr crowd(dtAllocCrowd());
    if (!query || !crowd || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        Log::Error("NavMesh build failed: out of memory");
        return false;
    }
    settings_ = settings;
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    crowd_ = std::move(crowd);
    polygonCount_ = nav_detail::CountPolygons(*mesh_);
    ResetCrowd(std::max(kInitialCapacity, static_cast<int>(agents_.size()) * 2));
    Log::Info("NavMesh built: " + std::to_string(polygonCount_) + " polygons from " +
              std::to_string(input.triangleCount()) + " triangles");
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        if (NavMeshAgent* a = agents_[i].get()) AddToCrowd(*a, a->FeetFromTransform());
    }
    return true;
}

void NavMesh::Clear() {
    for (auto& ref : agents_) {
        if (NavMeshAgent* a = ref.get()) {
            RemoveFromCrowd(*a);
            a->hasDestination_ = false;
            a->destinationDirty_ = false;
            a->needsPlan_ = false;
        }
    }
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    polygonCount_ = 0;
    capacity_ = 0;
}

void NavMesh::ResetCrowd(int capacity) {
    capacity_ = capacity;
    crowd_->init(capacity, std::max(settings_.agentRadius, 0.1f) * kGridRadiusScale, mesh_.get());
    SetAvoidanceQualities(*crowd_);
}

bool NavMesh::EnsureCapacity() {
    if (crowdAgentCount() < capacity_) return true;
    // Full: a crowd twice the size, with every member back where it stood.
    struct Member {
        NavMeshAgent* agent;
        Vector3 feet;
        Vector3 velocity;
    };
    std::vector<Member> members;
    for (auto& ref : agents_) {
        NavMeshAgent* a = ref.get();
        if (a == nullptr || a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ca = CrowdAgent(*a);
        members.push_back({a, FromMesh(ca->npos), FromFloats(ca->vel)});
        a->crowdIndex_ = -1;
        a->planned_ = false;
    }
    ResetCrowd(capacity_ * 2);
    for (const Member& m : members) {
        if (!AddToCrowd(*m.agent, m.feet)) continue;
        ToFloats(m.velocity, CrowdAgent(*m.agent)->vel);
    }
    return crowdAgentCount() < capacity_;
}

int NavMesh::crowdAgentCount() const {
    return static_cast<int>(std::count_if(agents_.begin(), agents_.end(), [](const auto& ref) {
        return ref && ref.get()->crowdIndex_ >= 0;
    }));
}

// ---- agents joining and leaving ----

void NavMesh::Register(NavMeshAgent& agent) {
    if (agent.system_ == this) return;
    agent.system_ = this;
    agents_.emplace_back(&agent);
    if (crowd_) AddToCrowd(agent, agent.FeetFromTransform());
}

void NavMesh::Unregister(NavMeshAgent& agent) {
    if (agent.system_ != this) return;
    RemoveFromCrowd(agent);
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &agent; });
    agent.system_ = nullptr;
    agent.hasDestination_ = false;
    agent.destinationDirty_ = false;
    agent.needsPlan_ = false;
}

bool NavMesh::AddToCrowd(NavMeshAgent& agent, Vector3 feet) {
    if (!crowd_) return false;
    RemoveFromCrowd(agent);
    const float reach = std::max(1.0f, agent.radius * 2);
    const float extents[3] = {reach, std::max(settings_.agentHeight, agent.height), reach};
    dtQueryFilter filter = FilterFor(AllAreas);
    float center[3];
    ToMesh(feet, center);
    dtPolyRef ref = 0;
    float nearest[3];
    if (Finite(feet)) query_->findNearestPoly(center, extents, &filter, &ref, nearest);
    if (ref == 0) {
        agent.WarnOnce(agent.warnedPlacement_,
                       "Failed to create agent because it is not close enough to the NavMesh");
        return false;
    }
    if (!EnsureCapacity()) return false;
    dtCrowdAgentParams params{};
    int index = crowd_->addAgent(nearest, &params);
    if (index < 0) return false;
    agent.crowdIndex_ = index;
    agent.warnedPlacement_ = false;
    dtCrowdAgent& ca = *CrowdAgent(agent);
    ApplyParameters(agent, ca);
    agent.planned_ = false;
    agent.remaining_ = 0;
    if (agent.hasDestination_) {
        agent.needsPlan_ =
            MapToMesh(agent.requestedDestination_, agent.mappedRef_, agent.mappedDestination_);
        agent.hasDestination_ = agent.needsPlan_;
    }
    agent.wasUpdatingPosition_ = agent.updatePosition;
    if (agent.updatePosition) {
        Transform& t = agent.transform();
        t.SetPosition(FromMesh(nearest) + Vector3::up() * agent.baseOffset);
        agent.lastWrittenPosition_ = t.position();
    }
    return true;
}

void NavMesh::RemoveFromCrowd(NavMeshAgent& agent) {
    agent.ForgetCrush();
    agent.parked_ = false;
    if (agent.crowdIndex_ < 0) return;
    if (crowd_) crowd_->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.planned_ = false;
    agent.hasVelocityOverride_ = false;
}

bool NavMesh::MoveAgentTo(NavMeshAgent& agent, Vector3 feet) {
    return AddToCrowd(agent, feet);  // rejoining keeps the destination and asks for a new path
}

dtCrowdAgent* NavMesh::CrowdAgent(const NavMeshAgent& agent) {
    if (!crowd_ || agent.crowdIndex_ < 0) return nullptr;
    return crowd_->getEditableAgent(agent.crowdIndex_);
}

const dtCrowdAgent* NavMesh::CrowdAgent(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) return nullptr;
    return crowd_->getAgent(agent.crowdIndex_);
}

void NavMesh::OnComponentRemoved(Component& component) {
    if (auto* agent = dynamic_cast<NavMeshAgent*>(&component)) Unregister(*agent);
}

void NavMesh::OnSceneLoaded() {
    // A mesh belongs to the scene whose builder made it.
    if (!builtDuringSceneBuild_) Clear();
    builtDuringSceneBuild_ = false;
}

// ---- queries ----

Vector3 NavMesh::FromMesh(const float* p) const {
    return {p[0], p[1] - settings_.cellHeight, p[2]};
}

void NavMesh::ToMesh(Vector3 v, float* out) const {
    out[0] = v.x;
    out[1] = v.y + settings_.cellHeight;
    out[2] = v.z;
}

dtQueryFilter NavMesh::FilterFor(int areaMask) const {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

bool NavMesh::MapToMesh(Vector3 point, dtPolyRef& ref, Vector3& onMesh) const {
    if (!query_ || !Finite(point)) return false;
    dtQueryFilter filter = FilterFor(AllAreas);
    float center[3];
    ToMesh(point, center);
    float nearest[3];
    // Close first (the usual case, and cheap), then a wider look around.
    const float nearExtents[3] = {1.0f, settings_.agentHeight, 1.0f};
    const float farExtents[3] = {kDestinationSearch, kDestinationSearch, kDestinationSearch};
    ref = 0;
    query_->findNearestPoly(center, nearExtents, &filter, &ref, nearest);
    if (ref == 0) query_->findNearestPoly(center, farExtents, &filter, &ref, nearest);
    if (ref == 0) return false;
    onMesh = FromFloats(nearest);  // stays in mesh space
    return true;
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    Engine* e = Engine::Current();
    NavMesh* mesh = e != nullptr ? e->FindSystem<NavMesh>() : nullptr;
    if (mesh == nullptr) {
        hit = NavMeshHit{};
        return false;
    }
    return mesh->Sample(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::Sample(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!query_ || !Finite(source) || !(maxDistance >= 0) || !std::isfinite(maxDistance))
        return false;
    dtQueryFilter filter = FilterFor(areaMask);
    float center[3];
    ToMesh(source, center);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    // Detour's own nearest-polygon test favours polygons right below the point; the nearest
    // point in space is what callers want, so every polygon in reach is measured.
    std::array<dtPolyRef, kMaxSampledPolys> polys{};
    int count = 0;
    dtStatus status =
        query_->queryPolygons(center, extents, &filter, polys.data(), &count, kMaxSampledPolys);
    if (dtStatusFailed(status)) return false;
    dtPolyRef best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    Vector3 bestPoint;
    auto consider = [&](dtPolyRef ref, const float* point) {
        float d = dtVdist(center, point);
        if (d < bestDistance) {
            best = ref;
            bestDistance = d;
            bestPoint = FromMesh(point);
        }
    };
    for (int i = 0; i < count; ++i) {
        float closest[3];
        if (dtStatusSucceed(query_->closestPointOnPoly(polys[static_cast<std::size_t>(i)], center,
                                                       closest, nullptr))) {
            consider(polys[static_cast<std::size_t>(i)], closest);
        }
    }
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        dtPolyRef ref = 0;
        float nearest[3];
        query_->findNearestPoly(center, extents, &filter, &ref, nearest);
        if (ref != 0) consider(ref, nearest);
    }
    if (best == 0 || bestDistance > maxDistance) return false;
    unsigned char area = 0;
    mesh_->getPolyArea(best, &area);
    hit.position = bestPoint;
    hit.distance = bestDistance;
    hit.mask = nav_detail::AreaFlags(area);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    Engine* e = Engine::Current();
    NavMesh* mesh = e != nullptr ? e->FindSystem<NavMesh>() : nullptr;
    if (mesh == nullptr) {
        path.corners.clear();
        path.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    return mesh->FindPath(source, target, areaMask, path);
}

bool NavMesh::FindPath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    if (!query_ || !Finite(source) || !Finite(target)) return false;
    dtQueryFilter filter = FilterFor(areaMask);
    const float extents[3] = {1.0f, settings_.agentHeight, 1.0f};
    float start[3], end[3], s[3], t[3];
    ToMesh(source, s);
    ToMesh(target, t);
    dtPolyRef startRef = 0, endRef = 0;
    query_->findNearestPoly(s, extents, &filter, &startRef, start);
    query_->findNearestPoly(t, extents, &filter, &endRef, end);
    if (startRef == 0 || endRef == 0) return false;
    int polyCount = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, start, end, &filter, pathScratch_.data(),
                                        &polyCount, kMaxPathPolys)) ||
        polyCount == 0) {
        return false;
    }
    const bool partial = pathScratch_[static_cast<std::size_t>(polyCount - 1)] != endRef;
    if (partial) {
        query_->closestPointOnPoly(pathScratch_[static_cast<std::size_t>(polyCount - 1)], t, end,
                                   nullptr);
    }
    int cornerCount = 0;
    query_->findStraightPath(start, end, pathScratch_.data(), polyCount, cornerScratch_.data(),
                             nullptr, nullptr, &cornerCount, kMaxPathPolys);
    for (int i = 0; i < cornerCount; ++i) {
        path.corners.push_back(FromMesh(&cornerScratch_[static_cast<std::size_t>(i) * 3]));
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return cornerCount > 0;
}

// ---- the crowd step ----

void NavMesh::AfterUpdate(float deltaTime) {
    pathRequestsLastFrame_ = 0;
    if (!crowd_ || deltaTime <= 0) return;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i].get();
        if (a == nullptr || a->crowdIndex_ < 0) continue;
        SyncBeforeStep(*a, *CrowdAgent(*a));
    }
    IssuePathRequests();
    crowd_->update(deltaTime, nullptr);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i].get();
        if (a == nullptr || a->crowdIndex_ < 0) continue;
        SyncAfterStep(*a, *CrowdAgent(*a), deltaTime);
    }
}

void NavMesh::SyncBeforeStep(NavMeshAgent& agent, dtCrowdAgent& ca) {
    dtCrowdAgent* current = &ca;
    if (agent.updatePosition) {
        Transform& t = agent.transform();
        if (!agent.wasUpdatingPosition_) {
            t.SetPosition(FromMesh(ca.npos) + Vector3::up() * agent.baseOffset);
            agent.lastWrittenPosition_ = t.position();
        } else if (Vector3::Distance(t.position(), agent.lastWrittenPosition_) >
                   kExternalMoveTolerance) {
            // Moved by the game (a teleport): the agent goes on from there.
            if (!MoveAgentTo(agent, agent.FeetFromTransform())) return;
            current = CrowdAgent(agent);
        }
    }
    agent.wasUpdatingPosition_ = agent.updatePosition;
    if (agent.hasVelocityOverride_) agent.feetBeforeStep_ = FromFloats(current->npos);
    HandleDestination(agent, *current);
    ApplyParameters(agent, *current);
}

void NavMesh::HandleDestination(NavMeshAgent& agent, dtCrowdAgent& ca) {
    if (!agent.destinationDirty_) return;
    if (agent.needsPlan_) {  // a request is queued already and will take the latest point
        agent.destinationDirty_ = false;
        return;
    }
    const bool farMove =
        Vector3::Distance(agent.mappedDestination_, agent.plannedDestination_) > replanDistance;
    if (!agent.planned_ || farMove || ca.targetState == DT_CROWDAGENT_TARGET_NONE ||
        ca.targetState == DT_CROWDAGENT_TARGET_FAILED) {
        agent.needsPlan_ = true;
        agent.destinationDirty_ = false;
        return;
    }
    if (ca.targetState != DT_CROWDAGENT_TARGET_VALID) return;  // path on its way; retry next frame
    agent.destinationDirty_ = false;
    if (ca.partial) return;  // out of reach anyway; a small move changes nothing
    // Small move: drag the end of the path along the mesh.
    float target[3];
    ToFloats(agent.mappedDestination_, target);
    dtQueryFilter filter = FilterFor(AllAreas);
    if (!ca.corridor.moveTargetPosition(target, query_.get(), &filter) ||
        dtVdist(ca.corridor.getTarget(), target) > kTrackTolerance) {
        agent.needsPlan_ = true;
        return;
    }
    dtVcopy(ca.targetPos, ca.corridor.getTarget());
    ca.targetRef = ca.corridor.getLastPoly();
}

void NavMesh::IssuePathRequests() {
    const std::size_t n = agents_.size();
    if (n == 0) return;
    const int budget = std::max(1, pathRequestBudget);
    std::size_t last = requestCursor_;
    for (std::size_t k = 0; k < n && pathRequestsLastFrame_ < budget; ++k) {
        std::size_t i = (requestCursor_ + k) % n;
        NavMeshAgent* a = agents_[i].get();
        if (a == nullptr || !a->needsPlan_ || a->crowdIndex_ < 0) continue;
        a->needsPlan_ = false;
        a->ForgetCrush();  // somewhere new to go: no more waiting where it was
        Park(*a, *CrowdAgent(*a), false);
        float target[3];
        ToFloats(a->mappedDestination_, target);
        if (crowd_->requestMoveTarget(a->crowdIndex_, a->mappedRef_, target)) {
            a->planned_ = true;
            a->plannedDestination_ = a->mappedDestination_;
            a->remaining_ = std::numeric_limits<float>::infinity();
        } else {
            a->hasDestination_ = false;  // not a usable mesh point; nothing to wait for
        }
        ++pathRequestsLastFrame_;
        last = i + 1;
    }
    requestCursor_ = last % n;
}

void NavMesh::ApplyParameters(NavMeshAgent& agent, dtCrowdAgent& ca) {
    dtCrowdAgentParams& p = ca.params;
    p.radius = std::max(0.0f, agent.radius);
    p.height = std::max(0.01f, agent.height);
    p.maxAcceleration = std::max(0.0f, agent.acceleration);
    largestRadius_ = std::max(largestRadius_, p.radius);

    float maxSpeed = std::max(0.0f, agent.speed);
    if (agent.isStopped) {
        maxSpeed = 0;
    } else if (ca.targetState == DT_CROWDAGENT_TARGET_VALID && std::isfinite(agent.remaining_)) {
        // Brake so as to come to rest at the stopping distance.
        float slack = agent.remaining_ - std::max(0.0f, agent.stoppingDistance);
        maxSpeed = slack <= 0 ? 0 : std::min(maxSpeed, std::sqrt(2 * p.maxAcceleration * slack));
    }
    // Waiting in a crush it stands; the others steer round it. Its last few steps push on.
    const bool waiting = agent.crushWait_ > kCrushPushSteps;
    const bool retrying = agent.crushWait_ > 0 && !waiting;
    if (agent.crushWait_ > 0) --agent.crushWait_;
    if (waiting) maxSpeed = 0;
    Park(agent, ca,
         waiting && ca.targetState == DT_CROWDAGENT_TARGET_VALID && !agent.hasVelocityOverride_);
    p.maxSpeed = maxSpeed;

    // An agent with nowhere to go (no destination yet, none reachable, or held at rest) steers
    // round nothing: the others steer round it. It only needs the neighbours it overlaps, to be
    // pushed apart from them, so a crowd waiting for its paths costs little.
    const bool idle = maxSpeed <= 0 || ca.targetState == DT_CROWDAGENT_TARGET_NONE ||
                      ca.targetState == DT_CROWDAGENT_TARGET_FAILED;
    // Neighbours within four radii are the ones worth steering round: in a crowd the six that
    // Detour keeps lie that close anyway, and a wider look scans the proximity grid over more
    // than twice the area for agents that are then left out.
    // One waiting in a crush looks round for nobody: those moving keep clear of it.
    const float range = waiting ? 0 : idle ? p.radius + largestRadius_ : p.radius * 4;
    // The walls it knew of were gathered for a shorter look: gather them again.
    if (range > p.collisionQueryRange) ca.boundary.reset();
    p.collisionQueryRange = range;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0;
    const bool crowded = ca.nneis >= kCrowdedNeighbours || retrying;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (!crowded) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType = 0;
    // Nobody and no wall within its look in the last step: the way ahead is clear, and the search
    // could only pick a velocity near the one it wants. One coming into reach is steered round
    // from the next step, a sixtieth of a second later.
    const bool alone = ca.nneis == 0 && ca.boundary.getSegmentCount() == 0 && !retrying;
    if (!idle && !alone &&
        agent.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType =
            crowded ? 0
                    : static_cast<unsigned char>(static_cast<int>(agent.obstacleAvoidanceType) - 1);
    }
    p.queryFilterType = 0;
    p.userData = nullptr;
}

void NavMesh::Park(NavMeshAgent& agent, dtCrowdAgent& ca, bool park) {
    if (park == agent.parked_) return;
    if (park) {
        if (ca.state != DT_CROWDAGENT_STATE_WALKING) return;
        // Detour leaves agents it cannot place out of its step; the others still meet it.
        ca.state = DT_CROWDAGENT_STATE_INVALID;
        dtVset(ca.vel, 0, 0, 0);
        dtVset(ca.nvel, 0, 0, 0);
        dtVset(ca.dvel, 0, 0, 0);
    } else {
        ca.state = DT_CROWDAGENT_STATE_WALKING;
    }
    agent.parked_ = park;
}

void NavMesh::SyncAfterStep(NavMeshAgent& agent, dtCrowdAgent& ca, float dt) {
    dtQueryFilter filter = FilterFor(AllAreas);
    // Took the crowd's search (see ApplyParameters) and found no way on worth the name.
    const bool searchedInCrowd = (ca.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) &&
                                 ca.params.obstacleAvoidanceType == 0 &&
                                 !(ca.params.updateFlags & DT_CROWD_OPTIMIZE_VIS);
    const float wanted = dtVlen(ca.dvel);
    if (agent.crushWait_ == 0) {
        if (searchedInCrowd && wanted > 0 && dtVlen(ca.nvel) < kCrushSpeedShare * wanted) {
            agent.crushWaits_ = std::min(agent.crushWaits_ + 1, kCrushMostWaits);
            agent.crushWait_ = kCrushWaitSteps * agent.crushWaits_ + kCrushPushSteps;
        } else {
            agent.crushWaits_ = 0;
        }
    }
    if (agent.hasVelocityOverride_) {
        agent.hasVelocityOverride_ = false;
        float target[3];
        ToFloats(agent.feetBeforeStep_ + agent.velocityOverride_ * dt, target);
        if (ca.corridor.movePosition(target, query_.get(), &filter)) {
            dtVcopy(ca.npos, ca.corridor.getPos());
        }
        ToFloats(agent.velocityOverride_, ca.vel);
    }

    // Remaining distance along the corners to the end of the corridor.
    if (ca.targetState == DT_CROWDAGENT_TARGET_VALID) {
        float d = 0;
        const float* prev = ca.npos;
        for (int i = 0; i < ca.ncorners; ++i) {
            d += dtVdist(prev, &ca.cornerVerts[i * 3]);
            prev = &ca.cornerVerts[i * 3];
        }
        bool endSeen = ca.ncorners > 0 && (ca.cornerFlags[ca.ncorners - 1] & DT_STRAIGHTPATH_END);
        if (!endSeen) d += dtVdist(prev, ca.corridor.getTarget());
        // Close enough: step onto the stopping point rather than creep towards it.
        float slack = d - std::max(0.0f, agent.stoppingDistance);
        if (!agent.isStopped && slack > 0 && slack <= kArrivalSlack) {
            const float* aim = ca.ncorners > 0 ? &ca.cornerVerts[0] : ca.corridor.getTarget();
            float toAim = dtVdist(ca.npos, aim);
            if (toAim > 1e-4f) {
                float step = std::min(slack, toAim);
                float next[3];
                dtVlerp(next, ca.npos, aim, step / toAim);
                if (ca.corridor.movePosition(next, query_.get(), &filter)) {
                    dtVcopy(ca.npos, ca.corridor.getPos());
                    d -= step;
                }
            }
        }
        agent.remaining_ = d;
    } else if (!IsPending(ca.targetState)) {
        agent.remaining_ = 0;
    }

    if (agent.updatePosition) {
        // An agent that stayed put leaves its transform unflagged: the physics sync then skips
        // its colliders (a crowd waiting for paths or standing at its goal costs a flag check).
        Transform& t = agent.transform();
        const Vector3 placed = FromMesh(ca.npos) + Vector3::up() * agent.baseOffset;
        if (!(t.position() == placed)) t.SetPosition(placed);
        agent.lastWrittenPosition_ = t.position();
    }
    if (agent.updateRotation) {
        Vector3 flat(ca.vel[0], 0, ca.vel[2]);
        if (flat.sqrMagnitude() > kMinTurnSpeed * kMinTurnSpeed) {
            Transform& t = agent.transform();
            Quaternion facing = Quaternion::LookRotation(flat);
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), facing, agent.angularSpeed * dt));
        }
    }
}

}  // namespace engine
