/*
 * Drives levels told as a series of tasks. LevelController switches on the object of the current
 * level, and StoryLevel passes level events to the LevelStoryController beside it. That controller
 * runs TaskList as a coroutine, which pauses in WaitForTask until NextTask sets the Next flag and
 * finally reports the level complete to the GameManager. TaskCompleteBroadCaster reports a
 * finished task when the player enters its trigger.
 */
#include "game/level/story.h"

#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "game/flow/game_manager.h"
#include "game/level/smooth_follow.h"
#include "game/progress/data_centre.h"

namespace game {

using engine::Ref;
using engine::Routine;

namespace {
constexpr float kStoryStartDelay = 0.1f;  // seconds of game time

// May return an empty reference after logging, so callers test the result before using it.
Ref<GameManager> Manager() {
    auto manager = GameManager::Instance();
    if (!manager) engine::Log::Error("Story: no GameManager in the scene; the event is lost");
    return manager;
}
}  // namespace

// ---- StoryLevel ----

void StoryLevel::OnEnable() {
    storyController = GetComponent<LevelStoryController>();
}

void StoryLevel::OnLevelStart() {
    Level::OnLevelStart();
    if (storyController) storyController->StartStory();
}

void StoryLevel::OnTaskComplete() {
    Level::OnTaskComplete();
    if (!storyController) {
        engine::Log::Error("StoryLevel on " + name() + ": no LevelStoryController on the object");
        return;
    }
    storyController->NextTask();
}

// ---- LevelController ----

void LevelController::OnEnable() {
    Startlevel();
}

void LevelController::OnDisable() {
    for (const auto& level : Levels) {
        if (level) level->SetActive(false);
    }
}

void LevelController::Startlevel() {
    const int index = DataCentre::CurrentLevel;
    if (index < 0 || index >= static_cast<int>(Levels.size()) ||
        !Levels.at(static_cast<std::size_t>(index))) {
        engine::Log::Error("LevelController on " + name() + ": no level object for level " +
                           std::to_string(index));
        return;
    }
    Levels.at(static_cast<std::size_t>(index))->SetActive(true);
}

// ---- LevelStoryController ----

void LevelStoryController::StartStory() {
    StartCoroutine(TaskList());
}

void LevelStoryController::NextTask() {
    Next = true;
}

// This basic story waits and ends without completing the level; Level1Story and Level2Story bring
// their own task lists.
Routine LevelStoryController::TaskList() {
    co_await engine::Seconds(kStoryStartDelay);
}

Routine LevelStoryController::WaitForTask() {
    auto taskDone = [this] { return Next; };
    co_await engine::Until(taskDone);
    // Cleared so that the next wait needs a new task. A task finished before the wait begins is
    // not lost, because Next stays set, but two such tasks count as one.
    Next = false;
}

Ref<SmoothFollow> LevelStoryController::MainCameraFollow() {
    auto camera = engine::Camera::main();
    return camera ? camera->GetComponent<SmoothFollow>() : Ref<SmoothFollow>();
}

void LevelStoryController::CompleteLevel() {
    if (auto manager = Manager()) manager->LevelComplete();
}

// ---- Level1Story ----

void Level1Story::OnEnable() {
    s = MainCameraFollow();
}

Routine Level1Story::TaskList() {
    if (!s) s = MainCameraFollow();  // the camera may wake after this object
    if (Jeep) {
        Jeep->SetActive(true);
        if (s) s->target = Jeep->transform();
    }
    if (HUD) HUD->SetActive(true);
    co_await WaitForTask();
    if (HUD) HUD->SetActive(false);
    CompleteLevel();
}

// ---- Level2Story ----

void Level2Story::OnEnable() {
    s = MainCameraFollow();
}

// Unlike Level1Story, it waits for the start delay before aiming the camera and leaves the HUD
// alone.
Routine Level2Story::TaskList() {
    if (!s) s = MainCameraFollow();
    if (Jeep) Jeep->SetActive(false);
    co_await engine::Seconds(kStoryStartDelay);
    if (s && Jeep) s->target = Jeep->transform();
    co_await WaitForTask();
    CompleteLevel();
}

// ---- TaskCompleteBroadCaster ----

void TaskCompleteBroadCaster::OnTriggerEnter(engine::Collider& other) {
    // Other colliders are ignored. There is no latch, so each new entry by the player reports a
    // task again.
    if (!other.CompareTag(PlayerTag)) return;
    if (auto manager = Manager()) manager->TaskCompleted();
}

}  // namespace game
