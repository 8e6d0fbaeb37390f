/*
 * Turns the game's calls on an agent into state that the crowd step consumes, and reads the
 * crowd's results back in world space. Enabling registers the agent with the engine's NavMesh, and
 * most calls then check isOnNavMesh() before touching the Detour crowd agent. SetDestination only
 * maps and records the target and marks it dirty; it issues no path request itself. Positions
 * cross two offsets on the way in and out: baseOffset between object origin and feet, and the
 * mesh-space shift of ToMesh and FromMesh.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <cmath>
#include <limits>
#include <string>

#include "DetourCommon.h"
#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {
namespace {

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vector3 FromFloats(const float* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace

void NavMeshAgent::OnEnable() {
    engine().System<NavMesh>().Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_ != nullptr) system_->Unregister(*this);
}

Vector3 NavMeshAgent::FeetFromTransform() const {
    return transform().position() - Vector3::up() * baseOffset;
}

void NavMeshAgent::WarnOnce(bool& warned, const char* text) {
    if (warned) return;
    warned = true;
    Log::Warning(std::string(text) + " (agent '" + name() + "')");
}

bool NavMeshAgent::isOnNavMesh() const {
    const dtCrowdAgent* ca = system_ != nullptr ? system_->CrowdAgent(*this) : nullptr;
    // A parked agent still counts as on the mesh, even if its Detour state is invalid, so its
    // destination and path queries keep working while it waits.
    return ca != nullptr && (ca->state != DT_CROWDAGENT_STATE_INVALID || parked_);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    // Rejected before anything is stored: a NaN never equals itself, so it would defeat the
    // repeated-target test below.
    if (!Finite(target)) return false;
    if (!isOnNavMesh()) {
        WarnOnce(warnedDestination_,
                 "SetDestination can only be called on an active agent that has been placed on a "
                 "NavMesh.");
        return false;
    }
    // Callers set the same destination every frame; that costs nothing.
    if (hasDestination_ && target == requestedDestination_) {
        // Unless Detour gave up on it: then asking again tries again.
        if (system_->CrowdAgent(*this)->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            // The crowd agent cannot be null here, because isOnNavMesh() has already found it.
            destinationDirty_ = true;
        }
        return true;
    }
    dtPolyRef ref = 0;
    Vector3 onMesh;
    // Mapping comes before any member is written, so a failure leaves the previous destination
    // intact.
    if (!system_->MapToMesh(target, ref, onMesh)) return false;
    hasDestination_ = true;
    requestedDestination_ = target;
    // Kept in mesh space; destination() converts it back to world space.
    mappedDestination_ = onMesh;
    mappedRef_ = ref;
    destinationDirty_ = true;
    return true;
}

Vector3 NavMeshAgent::destination() const {
    if (!hasDestination_ || system_ == nullptr) return transform().position();
    const float p[3] = {mappedDestination_.x, mappedDestination_.y, mappedDestination_.z};
    return system_->FromMesh(p);
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    destinationDirty_ = false;
    needsPlan_ = false;
    planned_ = false;
    remaining_ = 0;
    // The flags above are cleared even off the mesh, but Detour's target can only be reset through
    // a crowd agent.
    if (isOnNavMesh()) system_->detourCrowd()->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::hasPath() const {
    const dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    return ca != nullptr && hasDestination_ && planned_ &&
           ca->targetState != DT_CROWDAGENT_TARGET_NONE &&
           ca->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavMeshAgent::pathPending() const {
    const dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    if (ca == nullptr || !hasDestination_) return false;
    if (needsPlan_ || !planned_) return true;
    // With a replanDistance of 1, a destination moved by 0.6 is not pending on this account, while
    // one moved by 1.5 is.
    if (destinationDirty_ &&
        Vector3::Distance(mappedDestination_, plannedDestination_) > system_->replanDistance) {
        return true;
    }
    return ca->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_ || !isOnNavMesh()) return 0;
    // Infinity keeps an arrival test such as remaining <= stoppingDistance from passing before a
    // path is known.
    return planned_ ? remaining_ : std::numeric_limits<float>::infinity();
}

Vector3 NavMeshAgent::velocity() const {
    if (hasVelocityOverride_) return velocityOverride_;
    const dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    return ca != nullptr ? FromFloats(ca->vel) : Vector3::zero();
}

void NavMeshAgent::SetVelocity(Vector3 v) {
    if (!Finite(v) || !isOnNavMesh()) return;
    velocityOverride_ = v;
    hasVelocityOverride_ = true;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    const dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    return ca != nullptr ? FromFloats(ca->dvel) : Vector3::zero();
}

Vector3 NavMeshAgent::nextPosition() const {
    const dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    if (ca == nullptr) return transform().position();
    return system_->FromMesh(ca->npos) + Vector3::up() * baseOffset;
}

void NavMeshAgent::SetNextPosition(Vector3 p) {
    dtCrowdAgent* ca = isOnNavMesh() ? system_->CrowdAgent(*this) : nullptr;
    if (ca == nullptr || !Finite(p)) return;
    float target[3];
    system_->ToMesh(p - Vector3::up() * baseOffset, target);
    // A default filter accepts every area, so only the mesh's edges limit this move.
    dtQueryFilter filter;
    if (ca->corridor.movePosition(target, system_->query_.get(), &filter)) {
        // The corridor's position is copied, not the target, since the move may end short at an
        // edge.
        dtVcopy(ca->npos, ca->corridor.getPos());
    }
    if (updatePosition) {
        transform().SetPosition(nextPosition());
        lastWrittenPosition_ = transform().position();
    }
}

bool NavMeshAgent::Warp(Vector3 position) {
    // Being registered is enough here, so an agent that is not yet on the mesh can be warped too.
    if (system_ == nullptr || !Finite(position)) return false;
    return system_->MoveAgentTo(*this, position - Vector3::up() * baseOffset);
}

}  // namespace engine
