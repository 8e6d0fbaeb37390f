#pragma once
// Story levels: a level object hears the level events, starts its story when the level starts
// and moves it on at each completed task; the last task completes the level. The task trigger
// reports the player reaching a task point.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/flow/game_controller.h"

namespace engine {
class Collider;
}

namespace game {

class SmoothFollow;

// The base of level objects that react to level events; on its own it does nothing.
class Level : public GameController {
  public:
    void OnLevelStart() override { GameController::OnLevelStart(); }
    void OnLevelFailed() override { GameController::OnLevelFailed(); }
    void OnLevelRestart() override { GameController::OnLevelRestart(); }
    void OnLevelRevive() override { GameController::OnLevelRevive(); }
    void OnLevelPaused() override { GameController::OnLevelPaused(); }
    void OnLevelResume() override { GameController::OnLevelResume(); }
    void OnLevelComplete() override { GameController::OnLevelComplete(); }
};

class LevelStoryController;

// A level driven by the story controller on the same object.
class StoryLevel : public Level {
  public:
    void OnEnable() override;
    void OnLevelStart() override;
    void OnTaskComplete() override;

  private:
    engine::Ref<LevelStoryController> storyController;
};

// Activates the root object of the current level; hides them all when disabled.
class LevelController : public GameController {
  public:
    std::vector<engine::Ref<engine::GameObject>> Levels;  // one root per level index

    void OnEnable() override;
    void OnDisable() override;
    void Startlevel();
};

// A story: a routine of tasks. Next is set when the current task has been completed and is
// cleared when the story takes it.
class LevelStoryController : public engine::Behaviour {
  public:
    bool Next = false;

    void StartStory();
    virtual void NextTask();
    virtual engine::Routine TaskList();

  protected:
    // Waits (one check per frame) until the current task is done, then takes it.
    engine::Routine WaitForTask();
    // The follow behaviour of the main camera; empty when the scene has none.
    static engine::Ref<SmoothFollow> MainCameraFollow();
    // Raises the level's completion through the game manager.
    static void CompleteLevel();
};

// Drive the jeep to the task point: the camera follows the jeep and the task HUD is shown.
class Level1Story : public LevelStoryController {
  public:
    engine::Ref<engine::GameObject> Jeep;
    engine::Ref<engine::GameObject> startingPoint;  // scene data only
    engine::Ref<engine::GameObject> HUD;

    void OnEnable() override;
    engine::Routine TaskList() override;

  private:
    engine::Ref<SmoothFollow> s;
};

// The jeep is stowed and the camera stays on its node while the task is done.
class Level2Story : public LevelStoryController {
  public:
    engine::Ref<engine::GameObject> Jeep;
    engine::Ref<engine::GameObject> TraillerTruck;  // scene data only
    engine::Ref<engine::GameObject> StaticTrailer;  // scene data only
    engine::Ref<engine::GameObject> Task1;          // scene data only

    void OnEnable() override;
    engine::Routine TaskList() override;

  private:
    engine::Ref<SmoothFollow> s;
};

// A task point: an object tagged PlayerTag entering its trigger completes the task.
class TaskCompleteBroadCaster : public engine::Behaviour {
  public:
    std::string PlayerTag;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
