/*
 * The flags paused_ and over_ decide everything here. Pause and Resume act only on a real change
 * of state and are the two places that set the time scale. Update derives the cursor lock from
 * both flags every frame, so neither of them touches the cursor.
 */
#include "game/level/story_pause.h"

#include "engine/input/cursor.h"
#include "game/frontend/loading_script.h"

namespace game {

using engine::Cursor;
using engine::CursorLockMode;

void StoryPause::Update() {
    if (!over_ && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (paused_) {
            Resume();
        } else {
            Pause();
        }
    }
    Cursor::lockState = paused_ || over_ ? CursorLockMode::None : CursorLockMode::Locked;
}

void StoryPause::OnDisable() {
    // Whatever comes next (the main menu) starts with the pointer free.
    Cursor::lockState = CursorLockMode::None;
}

void StoryPause::OnLevelComplete() {
    GameController::OnLevelComplete();
    // Must be set before Resume, which would otherwise bring the pause button back. Resume returns
    // at once if the game was not paused, hence the separate hiding below.
    over_ = true;
    Resume();
    if (pauseButton) pauseButton->SetActive(false);
}

void StoryPause::Pause() {
    if (paused_ || over_) return;
    paused_ = true;
    engine::Time::SetTimeScale(0);
    if (pauseButton) pauseButton->SetActive(false);
    if (pauseScreen) pauseScreen->SetActive(true);
}

void StoryPause::Resume() {
    if (!paused_) return;
    paused_ = false;
    engine::Time::SetTimeScale(1);
    if (pauseScreen) pauseScreen->SetActive(false);
    if (pauseButton && !over_) pauseButton->SetActive(true);
}

void StoryPause::Home() {
    LoadingScript::Loading_Index = 0;
    engine::Engine::Current()->scenes().LoadScene("MainMenu");
}

}  // namespace game
