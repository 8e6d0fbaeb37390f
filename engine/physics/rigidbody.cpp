/*
 * Turns gameplay calls on a component into operations on a Bullet body held in its slot. Enabling
 * registers the component with the physics world and disabling takes it out. Calls that push, set
 * velocity or change sleep first pass Simulated(), which may sync the world, and do nothing for a
 * kinematic or unregistered body. Position and rotation are read from and written to the transform
 * instead, so they work without a body.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

Rigidbody::Rigidbody() : slot_(std::make_unique<physics_detail::BodySlot>()) {
    slot_->rigidbody = this;
}

// Defined here because the header only forward-declares BodySlot, and unique_ptr needs the full
// type to delete it.
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    engine().System<PhysicsWorld>().state().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // Disabling must not create a physics world, so a world that is already gone is simply
    // skipped.
    if (auto* world = engine().FindSystem<PhysicsWorld>()) world->state().RemoveBody(*this);
}

// Despite being const, this can sync the world. Callers may dereference slot_->body only after it
// returns true.
bool Rigidbody::Simulated() const {
    if (!slot_->registered || !slot_->body) return false;
    // Added this frame: place it first, so a push right after Instantiate starts from its pose.
    if (!slot_->inWorld || slot_->needsReadd || slot_->compoundDirty || !slot_->everPlaced) {
        engine().System<PhysicsWorld>().state().EnsureSynced();
    }
    // Both flags must be clear: isKinematic is the requested state, appliedKinematic the separate
    // one kept in the slot, and they can differ after the field is changed.
    return !slot_->appliedKinematic && !isKinematic;
}

Vector3 Rigidbody::velocity() const {
    return slot_->body ? FromBt(slot_->body->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!Simulated()) return;
    // The linear factor scales each axis, so with a factor of 0 on y, (3, 5, 0) is stored as (3,
    // 0, 0).
    slot_->body->setLinearVelocity(ToBt(v) * slot_->body->getLinearFactor());
    // A sleeping body is not integrated, so without waking it the new velocity would have no
    // effect yet.
    slot_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return slot_->body ? FromBt(slot_->body->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!Simulated()) return;
    slot_->body->setAngularVelocity(ToBt(w) * slot_->body->getAngularFactor());
    slot_->body->activate(true);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return transform().position() + transform().rotation() * slot_->centerOfMass;
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(Quaternion q) {
    transform().SetRotation(q);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!Simulated()) return;
    btRigidBody& body = *slot_->body;
    btVector3 f = ToBt(force);
    // Bullet divides by mass, so the mass-independent modes multiply by it first: at mass 5, a
    // velocity change of 2 becomes an impulse of 10. The floor keeps a zero or negative mass from
    // cancelling or reversing the push.
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(f * m);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(f * m);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    AddForce(transform().rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!Simulated()) return;
    btRigidBody& body = *slot_->body;
    btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale the torque by it.
    btVector3 scaled = t;
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Bullet stores the inverse tensor, so inverting it gives the world-space inertia. A
        // near-zero determinant, as when rotation has no inverse inertia, cannot be inverted and
        // leaves the torque unscaled.
        btMatrix3x3 inertia = body.getInvInertiaTensorWorld();
        btScalar det = inertia.determinant();
        if (std::fabs(det) > 1e-12f) scaled = inertia.inverse() * t;
    }
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body.applyTorque(scaled);
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body.applyTorqueImpulse(scaled);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    AddTorque(transform().rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!Simulated()) return;
    btRigidBody& body = *slot_->body;
    btVector3 f = ToBt(force);
    // Bullet takes the point of application as a world-space offset from the centre of mass; a
    // zero arm gives no spin.
    btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(f, arm);
            break;
        case ForceMode::Acceleration:
            body.applyForce(f * m, arm);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(f, arm);
            break;
        case ForceMode::VelocityChange:
            body.applyImpulse(f * m, arm);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    if (!Simulated()) return;
    Vector3 target = FromBt(slot_->body->getCenterOfMassPosition());
    float distance = Vector3::Distance(target, explosionPosition);
    float strength = explosionForce;
    if (explosionRadius > 0) {
        if (distance > explosionRadius) return;
        // A force of 100 with radius 10 gives 60 at distance 4 and 0 at the edge. Distance is
        // measured from the real centre, not the lowered one.
        strength *= 1.0f - distance / explosionRadius;
    }
    // The blast seems to come from below its centre, so it lifts what it pushes.
    Vector3 from = explosionPosition - Vector3{0, upwardsModifier, 0};
    Vector3 away = target - from;
    // A body right at the lowered centre has no direction to normalise, so it is pushed straight
    // up.
    Vector3 direction = away.sqrMagnitude() > 1e-12f ? away.normalized() : Vector3::up();
    AddForce(direction * strength, mode);
}

void Rigidbody::Sleep() {
    if (!Simulated()) return;
    btRigidBody& body = *slot_->body;
    // Velocities are cleared first so that no old motion resumes when the body wakes.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!Simulated()) return;
    slot_->body->forceActivationState(ACTIVE_TAG);
    // Also resets Bullet's idle timer, so the body does not doze off again at once.
    slot_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return Simulated() && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
