#pragma once
// The physics world of one engine, on Bullet. Created on first use (engine.System<PhysicsWorld>()).
// Each fixed step (0.02 s of game time) it pushes moved transforms into Bullet, simulates, writes
// the bodies' poses back and then reports trigger and collision contacts to the behaviours of
// both objects: the collider's and, where different, its rigid body's.

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/raycast.h"

class btCollisionWorld;

namespace engine {

namespace physics_detail {
class WorldState;
}

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    // While paused no step consumes pushes, so they are dropped instead of piling up for later.
    void AfterLateUpdate(float dt) override;
    void OnComponentRemoved(Component& component) override;
    int order() const override { return -100; }

    // The same queries as Physics::..., on this world.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                 int layerMask);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       int layerMask);
    bool BoxCast(Vector3 centre, Vector3 halfExtents, Quaternion orientation, Vector3 direction,
                 RaycastHit& hit, float maxDistance, int layerMask);
    std::vector<Ref<Collider>> OverlapSphere(Vector3 centre, float radius, int layerMask);
    void OverlapBox(Vector3 centre, Vector3 halfExtents, Quaternion orientation, int layerMask,
                    std::vector<Ref<Collider>>& out);

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);
    void SyncTransforms();

    // The underlying Bullet world (benchmarks compare against it).
    btCollisionWorld& bulletWorld();
    physics_detail::WorldState& state() { return *state_; }

  private:
    std::unique_ptr<physics_detail::WorldState> state_;
};

}  // namespace engine
