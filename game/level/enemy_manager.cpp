/*
 * Fills a level with robots through delayed calls to SpawnAttempt. Start requests two attempts,
 * and Update requests another three seconds ahead whenever spawnInt is 1 and the quota held by the
 * GameMaster on the same object is unmet. Each attempt picks a random template and spawn point,
 * and only a finished spawn raises the shared count.
 */
#include "game/level/enemy_manager.h"

#include "game/level/game_master.h"
#include "game/progress/data_centre.h"

namespace game {

void EnemyManager::EnemySpawn(float spawnTime) {
    Invoke("SpawnAttempt", spawnTime);
}

void EnemyManager::Start() {
    spawnInt = 1;
    EnemySpawn(0);
    EnemySpawn(1.0f);
}

void EnemyManager::Update() {
    auto master = GetComponent<GameMaster>();
    if (!master) return;
    if (master->TotalRobotsToSpawned < master->TotalRobotsToSpawn && spawnInt == 1) {
        // Closes the latch so that the following frames do not each request an attempt;
        // SpawnAttempt opens it again.
        spawnInt = 2;
        EnemySpawn(3.0f);
    }
}

const std::vector<engine::Ref<engine::Transform>>* EnemyManager::SpawnPointsForLevel(
    int level) const {
    const std::array<const std::vector<engine::Ref<engine::Transform>>*, 10> lists = {
        &SpawnPointsLevel1, &SpawnPointsLevel2, &SpawnPointsLevel3, &SpawnPointsLevel4,
        &SpawnPointsLevel5, &SpawnPointsLevel6, &SpawnPointsLevel7, &SpawnPointsLevel8,
        &SpawnPointsLevel9, &SpawnPointsLevel10};
    if (level < 0 || level >= static_cast<int>(lists.size())) return nullptr;
    return lists[static_cast<std::size_t>(level)];
}

void EnemyManager::SpawnAttempt() {
    // Reopened before any early return, so a failed attempt is followed by another one instead of
    // ending the spawning.
    spawnInt = 1;
    const auto* points = SpawnPointsForLevel(DataCentre::CurrentLevel);
    if (points == nullptr) return;
    indexRobotSpawnPoint = engine::Random::Range(0, kSpawnPointsUsed);
    indexRobots = engine::Random::Range(0, static_cast<int>(enemy.size()));
    auto master = GetComponent<GameMaster>();
    if (!master) {
        engine::Log::Error("EnemyManager on '" + name() +
                           "' needs a GameMaster on the same object");
        return;
    }
    // Several attempts can be pending at once. With a quota of 10 and 9 spawned, the first makes
    // it 10 and the next stops here.
    if (master->TotalRobotsToSpawned >= master->TotalRobotsToSpawn) return;
    // An empty template list also ends here, because index 0 is not below size 0.
    if (indexRobots >= static_cast<int>(enemy.size()) ||
        indexRobotSpawnPoint >= static_cast<int>(points->size())) {
        engine::Log::Error("EnemyManager: spawn point " + std::to_string(indexRobotSpawnPoint) +
                           " or template " + std::to_string(indexRobots) +
                           " is missing for level " + std::to_string(DataCentre::CurrentLevel));
        return;
    }
    const auto& point = points->at(static_cast<std::size_t>(indexRobotSpawnPoint));
    if (!point) {
        engine::Log::Error("EnemyManager: spawn point " + std::to_string(indexRobotSpawnPoint) +
                           " is empty");
        return;
    }
    engine::Instantiate(enemy.at(static_cast<std::size_t>(indexRobots)), point->position(),
                        point->rotation());
    master->TotalRobotsToSpawned += 1;
}

}  // namespace game
