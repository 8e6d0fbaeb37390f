#pragma once
// The robot's own health holder: fire and knife trigger contacts wear it down, and at zero the
// robot is swapped for a ragdoll in its last pose. The ragdoll removes itself later.

#include "engine/core/engine.h"

namespace engine {
class TextMesh;
}

namespace game {

class Robot_Destroy : public engine::Behaviour {
  public:
    // Per weapon kind; kept as plain data, hits reach robots through their damage receivers.
    int gun_damage = 0;
    int machine_damage = 0;
    int submachinegun_damage = 0;
    int sniperrifle_damage = 0;
    int explosion_damage = 0;
    int firedamage = 0;   // per physics step in contact with a "Fire" collider
    int knifedamage = 0;  // per contact with a "Knife" collider
    float Robot_health = 100;
    engine::Prefab ragdoll;                      // optional
    engine::Ref<engine::TextMesh> robot_health;  // shows Robot_health; set on the template

    // Poses dst like src: the roots, then children matched by name, recursively.
    static void CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst);

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void Update() override;

    int lastScoreWritten() const { return a; }

  private:
    void Die();

    int a = 0;
    bool reported_ = false;
    float shownHealth_ = 0;
    const engine::TextMesh* shownOn_ = nullptr;
};

class RobotDeadScript : public engine::Behaviour {
  public:
    float destroytime = 0;
    void Start() override;
};

}  // namespace game
