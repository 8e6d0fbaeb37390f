/*
 * Runs one level from placing the player to announcing its end. Start puts the player on the
 * level's marker and sets the quota that EnemyManager spawns against. Update copies the player's
 * health, and LateUpdate compares that copy and the destroyed count with their limits, then tells
 * the HUD. The latches abb and ad let the win and the loss each be announced once.
 * PlayerPosManager works separately, from its own marker list.
 */
#include "game/level/game_master.h"

#include <algorithm>

#include "game/flow/menu_manager.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/player_controller.h"
#include "game/progress/data_centre.h"
#include "game/services/ad_manager.h"

namespace game {

// Environment 2 at level 5 gives 10 + 5 * 5 = 35, and level 9 gives 55. A quota of 0 is already
// met by zero destroyed robots, so LateUpdate then completes the level at once.
int GameMaster::RobotQuota(int envId, int level) {
    if (level < 0 || level > 9) return 0;
    // Every map's ten levels grow by five robots a level. (Maps 2 to 4 once had none from the
    // sixth level on, which won those levels the moment they started.)
    if (envId >= 1 && envId <= 4) return 10 + 5 * level;
    return 0;
}

void GameMaster::OnEnable() {
    SetSecondBanner(true);
}

void GameMaster::OnDisable() {
    SetSecondBanner(false);
}

std::optional<float> GameMaster::PlayerHealth() const {
    if (!player) return std::nullopt;
    auto controller = player->GetComponent<playercontroller>();
    if (!controller) return std::nullopt;
    return controller->health;
}

void GameMaster::FindHud() {
    if (!_hudmenucontroller) _hudmenucontroller = engine::FindObjectOfType<HudMenuController>();
}

void GameMaster::Start() {
    if (auto manager = MenuManager::Instance()) manager->SwitchMenuDelay = 3.0f;
    TotalRobotsToSpawn = 0;
    // Both latches are 0 until here, so LateUpdate cannot announce an end before Start has run.
    abb = 1;
    ad = 1;
    TotalRobotsToSpawned = 0;
    // A scene without a player is faulty, not a lost level: the health copy keeps its start value.
    const std::optional<float> health = PlayerHealth();
    if (!health) engine::Log::Error("GameMaster: the player has no playercontroller");
    // A missing controller counts as 0 and is lifted to 100, which keeps LateUpdate from taking it
    // for a loss.
    healthPlayer = std::max(health.value_or(0.0f), 100.0f);
    engine::Log::Info("currrrrrrrrrrrrr" + std::to_string(DataCentre::CurrentLevel));
    // A level without a start marker is a scene fault: logged, and the player stays where it is.
    const int level = DataCentre::CurrentLevel;
    if (level >= 0 && level < static_cast<int>(PlayerPosition.size()) &&
        PlayerPosition[static_cast<std::size_t>(level)]) {
        auto& marker = PlayerPosition[static_cast<std::size_t>(level)];
        marker->SetActive(true);
        if (player) player->transform().SetPosition(marker->transform().position());
    } else {
        engine::Log::Error("GameMaster: no start marker for level " + std::to_string(level));
    }
    TotalRobotsToSpawn = RobotQuota(DataCentre::EnvID, level);
    FindHud();
}

void GameMaster::Update() {
    FindHud();
    if (const std::optional<float> health = PlayerHealth()) healthPlayer = *health;
}

void GameMaster::LateUpdate() {
    if (TotalRobotsToDestoyed >= TotalRobotsToSpawn && abb == 1) {
        abb = 2;
        // The stored score is only ever raised here: with 500 stored, a score of 300 changes
        // nothing.
        if (DataCentre::Score < score) {
            DataCentre::Score = score;
            DataCentre::Save();
        }
        StartCoroutine(waitForPlayerDisable());
        engine::Log::Info("hellllooooooo");
        if (_hudmenucontroller) {
            _hudmenucontroller->OnLevelComplete();
        } else {
            engine::Log::Error("GameMaster: no HUD to tell of the win");
        }
    }
    // The limit is 1, not 0, so a remaining health of 0.5 already loses the level.
    if (ad == 1 && healthPlayer < 1.0f) {
        if (_hudmenucontroller) {
            _hudmenucontroller->OnLevelFailed();
        } else {
            engine::Log::Error("GameMaster: no HUD to tell of the loss");
        }
        ad = 2;
        StartCoroutine(waitForPlayerDisable());
    }
}

engine::Routine GameMaster::waitForPlayerDisable() {
    // Counted in real seconds because LevelFailController sets the time scale to 0 while this wait
    // may still be running.
    co_await engine::RealSeconds(2.0);
    if (player) player->SetActive(false);
}

// Turns playerMain only; Start moves Player, which is a separate reference and may be another
// object.
void PlayerPosManager::Awake() {
    const int level = DataCentre::CurrentLevel;
    if (level < 0 || level >= static_cast<int>(PlayerPos.size()) ||
        !PlayerPos[static_cast<std::size_t>(level)]) {
        engine::Log::Error("PlayerPosManager: no marker for level " + std::to_string(level));
        return;
    }
    if (playerMain) {
        playerMain->transform().SetRotation(
            PlayerPos[static_cast<std::size_t>(level)]->transform().localRotation());
    }
}

void PlayerPosManager::Start() {
    const int level = DataCentre::CurrentLevel;
    if (level < 0 || level >= static_cast<int>(PlayerPos.size()) ||
        !PlayerPos[static_cast<std::size_t>(level)]) {
        engine::Log::Error("PlayerPosManager: no marker for level " + std::to_string(level));
        return;
    }
    if (Player)
        Player->transform().SetPosition(
            PlayerPos[static_cast<std::size_t>(level)]->transform().position());
}

}  // namespace game
