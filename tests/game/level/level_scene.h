/*
 * Gives level tests a complete level and the means to drive and watch it. The LevelTest
 * constructor resets the progress and registers the scenes; a test then sets DataCentre, calls
 * BuildLevel and steps frames. The level master reads the kills that RobotKiller adds and calls
 * the HUD, where SpyHud notes the call and its frame before passing it on. The pointers filled by
 * BuildLevel refer to objects of the active scene, so after a load the level must be built again
 * before they are used; only the menu manager lives on. Progress is static state, so it is also
 * reset when a test ends.
 */
#pragma once
// A tiny gameplay scene built in code: menu manager with a loading screen, the player, the
// HUD (a spy that records the level master's calls), pause and result screens, and the level
// master with its spawner, start markers and spawn points. The build list has a first scene,
// the four environments at indexes 1 to 4 and "MainMenu", so loads can be observed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_script.h"
#include "game/level/enemy_manager.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/level/level_results.h"
#include "game/player/player_controller.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "game/services/review.h"
#include "support/engine_fixture.h"

namespace level_testing {

// Records which level-master calls reached the HUD, and in which frame.
class SpyHud : public game::HudMenuController {
  public:
    // Entry i here and entry i of frames describe the same call; Record appends to both, so the
    // two stay equally long.
    std::vector<std::string> calls;
    std::vector<int> frames;

    // Notes the call first and then runs the real HUD code, so the menu switch still happens as in
    // the game.
    void OnLevelComplete() override {
        Record("complete");
        HudMenuController::OnLevelComplete();
    }
    void OnLevelFailed() override {
        Record("failed");
        HudMenuController::OnLevelFailed();
    }

  private:
    void Record(const char* what) {
        calls.emplace_back(what);
        frames.push_back(engine::Time::frameCount());
    }
};

// Destroys robots in its own Update, after the level master's Update has run.
class RobotKiller : public engine::Behaviour {
  public:
    engine::Ref<game::GameMaster> master;
    // Set by a test and used up by a single Update, so one setting adds its kills once.
    int killsNextFrame = 0;
    // -1 means that no kill has happened yet. Compare it with SpyHud::frames to count the frames
    // from a kill to the HUD call.
    int lastKillFrame = -1;

    // As the master has already updated in this frame, it can see the new count in its next Update
    // at the earliest: a kill in frame 7 is noticed in frame 8.
    void Update() override {
        // Returns before touching lastKillFrame, so the frame of the latest real kill is kept.
        if (killsNextFrame == 0) return;
        master->TotalRobotsToDestoyed += killsNextFrame;
        killsNextFrame = 0;
        lastKillFrame = engine::Time::frameCount();
    }
};

// What the spawner creates.
class SpawnedRobot : public engine::Behaviour {};

inline engine::Prefab RobotPrefab(const std::string& name) {
    // The name is captured by value, because the function runs long after this call's reference
    // parameter is gone.
    return engine::Prefab(name, [name](engine::Engine& e) -> engine::GameObject& {
        auto& go = e.CreateGameObject(name);
        go.AddComponent<SpawnedRobot>();
        return go;
    });
}

// Point p of level l sits at x = 100 l + p, so a robot's position names its point.
inline engine::Vector3 SpawnPointPosition(int level, int point) {
    // Both numbers start at 0: level 3, point 4 lies at x = 304. Positions stay unique as long as
    // a level has at most 100 points.
    return {100.0f * static_cast<float>(level) + static_cast<float>(point), 0, 0};
}

class LevelTest : public testing_support::EngineTest {
  protected:
    // The order gives the build indexes: First is 0, Env1 to Env4 are 1 to 4 and MainMenu is 5.
    // Tests compare these numbers, so new scenes belong at the end.
    static constexpr const char* kSceneNames[] = {"First", "Env1", "Env2",
                                                  "Env3",  "Env4", "MainMenu"};

    // None of these pointers owns its object, and all are null until BuildLevel has run.
    game::MenuManager* manager = nullptr;
    engine::GameObject* player = nullptr;
    game::playercontroller* body = nullptr;
    SpyHud* hud = nullptr;
    engine::Image* healthBar = nullptr;
    game::PauseMenuController* pause = nullptr;
    game::LevelCompleteController* complete = nullptr;
    game::LevelFailController* failed = nullptr;
    game::LevelCompleteScript* simpleComplete = nullptr;
    engine::GameObject* nextButton = nullptr;
    game::GameMaster* master = nullptr;
    game::EnemyManager* spawner = nullptr;
    RobotKiller* killer = nullptr;
    std::vector<engine::GameObject*> markers;

    // Runs before a derived SetUp, so the values a test puts into DataCentre are not wiped again.
    LevelTest() {
        ForgetProgress();
        // Neither 0 nor 2, the values that the screens set, so a test can tell that the index was
        // really written.
        game::LoadingScript::Loading_Index = -1;
        for (const char* name : kSceneNames) {
            eng().scenes().AddScene(name, [name](engine::Engine& e) { e.CreateGameObject(name); });
        }
        eng().scenes().LoadNow(0);
    }
    ~LevelTest() override { ForgetProgress(); }

    // Clears both the stored preferences and the static values in memory; either one left alone
    // would carry coins or unlocked levels into the next test.
    static void ForgetProgress() {
        game::PreferenceFile::Forget();
        game::DataCentre::ResetToInitialValues();
    }

    // The level as a scene would configure it; the first frame has not run yet.
    void BuildLevel(int startMarkers = 10, int pointsPerLevel = 6) {
        // Lives until the end of the function, so the whole level is built inside one scope.
        engine::Engine::BuildScope scope(eng());

        // The manager survives loads, so a level built again after a load reuses it.
        if (auto existing = game::MenuManager::Instance()) {
            manager = existing.get();
        } else {
            auto& managerObject = eng().CreateGameObject("MenuManager");
            manager = &managerObject.AddComponent<game::MenuManager>();
            // A child of the manager's object, so the loading screen stays with the manager
            // through a load.
            auto& loading = eng().CreateGameObject("Loading", &managerObject.transform());
            manager->LoadingScreen = &loading.AddComponent<game::LoadingScript>();
            loading.SetActive(false);
        }
        // A second build would otherwise keep pointers to the markers of the earlier scene.
        markers.clear();

        player = &eng().CreateGameObject("Player");
        player->SetTag("Player");
        body = &player->AddComponent<game::playercontroller>();

        auto& hudObject = eng().CreateGameObject("HUD");
        hud = &hudObject.AddComponent<SpyHud>();
        healthBar = &eng()
                         .CreateGameObject("HealthBar", &hudObject.transform())
                         .AddComponent<engine::Image>();
        healthBar->type = engine::ImageType::Filled;
        hud->healthBarImage = healthBar;

        pause = &Screen<game::PauseMenuController>("PauseMenu");
        complete = &Screen<game::LevelCompleteController>("LevelComplete");
        // Review sits on the complete screen's own object, which is how showing that screen can
        // lead to a review request.
        complete->gameObject().AddComponent<game::Review>();
        complete->Dollars = &TextUnder(complete->gameObject(), "DollarsText");
        complete->Diamonds = &TextUnder(complete->gameObject(), "DiamondsText");
        complete->Score = &TextUnder(complete->gameObject(), "ScoreText");
        failed = &Screen<game::LevelFailController>("LevelFailed");
        simpleComplete = &Screen<game::LevelCompleteScript>("SimpleComplete");
        simpleComplete->totalCash = &TextUnder(simpleComplete->gameObject(), "TotalCash");
        nextButton = &eng().CreateGameObject("NextButton", &simpleComplete->transform());
        simpleComplete->nextButton = *nextButton;

        hud->LevelComplete = complete;
        hud->LevelFailed = failed;
        hud->LegalMenus = {pause, complete, failed, simpleComplete};
        // The HUD is the menu on top from the start, so the first switch leads away from it.
        manager->TopStack = hud;

        auto& masterObject = eng().CreateGameObject("GameMaster");
        master = &masterObject.AddComponent<game::GameMaster>();
        master->player = *player;
        master->_hudmenucontroller = hud;
        for (int i = 0; i < startMarkers; ++i) {
            auto& marker = eng().CreateGameObject("StartMarker" + std::to_string(i));
            // Marker i stands at z = 10 (i + 1): marker 0 at 10, marker 2 at 30. None is at the
            // origin, so a position tells which marker it came from.
            marker.transform().SetPosition({0, 0, 10.0f * static_cast<float>(i + 1)});
            marker.SetActive(false);
            markers.push_back(&marker);
            master->PlayerPosition.emplace_back(marker);
        }

        spawner = &masterObject.AddComponent<game::EnemyManager>();
        spawner->enemy = {RobotPrefab("RobotA"), RobotPrefab("RobotB")};
        // The order matters: entry 0 is SpawnPointsLevel1, so the level index used below is one
        // less than the number in the list's name.
        std::vector<engine::Ref<engine::Transform>>* lists[] = {
            &spawner->SpawnPointsLevel1, &spawner->SpawnPointsLevel2, &spawner->SpawnPointsLevel3,
            &spawner->SpawnPointsLevel4, &spawner->SpawnPointsLevel5, &spawner->SpawnPointsLevel6,
            &spawner->SpawnPointsLevel7, &spawner->SpawnPointsLevel8, &spawner->SpawnPointsLevel9,
            &spawner->SpawnPointsLevel10};
        for (int level = 0; level < 10; ++level) {
            // With pointsPerLevel at 0 the ten lists stay empty, which gives a level without spawn
            // points.
            for (int p = 0; p < pointsPerLevel; ++p) {
                auto& point = eng().CreateGameObject("SpawnPoint" + std::to_string(level) + "_" +
                                                     std::to_string(p));
                point.transform().SetPosition(SpawnPointPosition(level, p));
                lists[level]->emplace_back(point.transform());
            }
        }

        killer = &eng().CreateGameObject("Killer").AddComponent<RobotKiller>();
        killer->master = master;
    }

    // Hands back the screen with its object inactive, so a test's first SetActive(true) is also
    // the first showing.
    template <class T>
    T& Screen(const char* name) {
        auto& go = eng().CreateGameObject(name);
        auto& screen = go.AddComponent<T>();
        go.SetActive(false);
        return screen;
    }

    engine::Text& TextUnder(engine::GameObject& parent, const char* name) {
        auto& text = eng().CreateGameObject(name, &parent.transform()).AddComponent<engine::Text>();
        // A known starting text lets a test tell a label that was never written from one that was.
        text.text = std::string("scene ") + name;
        return text;
    }

    // Counts by component type, so robots from both prefabs are included.
    int RobotCount() { return static_cast<int>(eng().FindObjectsOfType<SpawnedRobot>().size()); }
    int ActiveSceneIndex() { return eng().scenes().GetActiveScene().buildIndex; }
    // Frames until the predicate holds (at most the given seconds); false on time-out.
    template <class Pred>
    bool StepUntil(Pred done, double seconds) {
        // The added 1 makes up for the cast cutting off part of a frame. Were frameTime 0.02, a
        // wait of 3.1 s would allow about 156 steps. The predicate is tested before each step, so
        // one that already holds costs no frame.
        for (int i = 0; i < static_cast<int>(seconds / frameTime) + 1; ++i) {
            if (done()) return true;
            StepFrames(1);
        }
        // The loop ends on a step, so the state after that last frame still has to be tested.
        return done();
    }
};

}  // namespace level_testing
