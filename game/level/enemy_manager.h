#pragma once
// Spawns the level's robots at its spawn points every few seconds until the quota is spawned.

#include <array>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class EnemyManager : public engine::Behaviour {
  public:
    static constexpr int kSpawnPointsUsed = 6;

    std::vector<engine::Prefab> enemy;
    std::vector<engine::Ref<engine::Transform>> SpawnPointsLevel1, SpawnPointsLevel2,
        SpawnPointsLevel3, SpawnPointsLevel4, SpawnPointsLevel5, SpawnPointsLevel6,
        SpawnPointsLevel7, SpawnPointsLevel8, SpawnPointsLevel9, SpawnPointsLevel10;
    int indexRobotSpawnPoint = 0;
    int indexRobots = 0;
    int spawnInt = 0;

    // Schedules one spawn attempt after spawnTime seconds of game time.
    void EnemySpawn(float spawnTime);

    void Start() override;
    void Update() override;

    // The spawn-point list of a level index (0..9), or null outside that range.
    const std::vector<engine::Ref<engine::Transform>>* SpawnPointsForLevel(int level) const;

    MESSAGE_TABLE(EnemyManager, engine::Behaviour,
                  Receiver("SpawnAttempt", &EnemyManager::SpawnAttempt))

  private:
    void SpawnAttempt();
};

}  // namespace game
