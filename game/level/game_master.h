#pragma once
// The per-level referee: places the player, sets the robot quota, declares the win or the loss
// once, and hides the player shortly after.

#include <optional>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class HudMenuController;

class GameMaster : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> PlayerPosition;  // one start marker per level
    engine::Ref<engine::GameObject> player;
    int TotalRobotsToSpawn = 0;
    int TotalRobotsToSpawned = 0;
    int TotalRobotsToDestoyed = 0;
    int score = 0;
    engine::Ref<HudMenuController> _hudmenucontroller;
    std::vector<engine::Ref<engine::Transform>> EnemyWaypoints;
    int abb = 0;
    int ad = 0;
    float healthPlayer = 0;

    // Set by the revolver while it is firing; enemy sight widens its cone while set.
    static inline bool isFiring = false;
    // Toggled by the aiming firearms; look code slows down while set.
    static inline bool isZooming = false;

    // The robot quota of a level of an environment (0 outside the table).
    static int RobotQuota(int envId, int level);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    engine::Routine waitForPlayerDisable();
    // The player's displayed health; empty when there is no player with a controller.
    std::optional<float> PlayerHealth() const;
    void FindHud();
};

// Places and turns a player object from its own per-level marker list.
class PlayerPosManager : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> PlayerPos;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> playerMain;

    void Awake() override;
    void Start() override;
};

}  // namespace game
