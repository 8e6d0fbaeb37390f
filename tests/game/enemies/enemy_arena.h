#pragma once
// What the enemy tests stand on: a flat floor with its navigation mesh, a player capsule tagged
// "Player", and a stand-in for the player's "Damage" receiver.

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_build_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"

namespace enemy_tests {

// A square floor `size` wide whose top lies at height 0, walkable all over.
inline void BuildFlatArena(engine::Engine& e, float size) {
    auto& floor = e.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {size, 1, size};
    engine::NavMeshBuildInput nav;
    nav.AddBox({0, -0.5f, 0}, {size, 1, size});
    e.System<engine::NavMesh>().Build(nav);
}

// The player's body: a 2 m capsule standing at `at`.
inline engine::GameObject& BuildPlayerCapsule(engine::Engine& e, engine::Vector3 at) {
    auto& player = e.CreateGameObject("Player");
    player.SetTag("Player");
    player.transform().SetPosition(at);
    auto& capsule = player.AddComponent<engine::CharacterController>();
    capsule.height = 2;
    capsule.radius = 0.4f;
    capsule.center = {0, 1, 0};
    return player;
}

class DamageCounter : public engine::Behaviour {
  public:
    float taken = 0;
    void Damage(float amount) { taken += amount; }
    MESSAGE_TABLE(DamageCounter, engine::Behaviour, Receiver("Damage", &DamageCounter::Damage))
};

}  // namespace enemy_tests
