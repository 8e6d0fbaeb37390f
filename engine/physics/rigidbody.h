#pragma once
// Rigidbody: makes its object (and the colliders on it and below it) a simulated body. A
// kinematic body is not simulated; it follows its transform and pushes what it meets.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace physics_detail {
struct BodySlot;
}

enum class ForceMode {
    Force,           // mass * distance / time^2, spread over the next step
    Acceleration,    // distance / time^2, whatever the mass
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

// Bit flags for Rigidbody::constraints.
enum RigidbodyConstraints : int {
    kConstraintsNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;
    // Linear and angular damping per second (0: none).
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kConstraintsNone;

    // Metres per second, world space.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    // Radians per second, world space.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);

    // The centre of mass in world space (the middle of the colliders; the origin without any).
    Vector3 worldCenterOfMass() const;
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body (kinematic ones take their velocity from such moves).
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`, full strength there and falling linearly to nothing at `radius`
    // (no falloff when radius is 0). The push comes from `upwardsModifier` below the centre, so
    // the blast also lifts.
    void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    physics_detail::BodySlot& slot() const { return *slot_; }

  private:
    // True when the body is in a world and may take forces (not kinematic).
    bool Simulated() const;
    std::unique_ptr<physics_detail::BodySlot> slot_;
};

}  // namespace engine
