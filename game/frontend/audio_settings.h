#pragma once
// The two audio-settings screens. Both store into DataCentre::MUSIC and DataCentre::SOUND
// (0 to 1): the scroll-bar screen at every change, the slider screen only on audioback.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class AudioSource;
class Scrollbar;
class Slider;
}  // namespace engine

namespace game {

// Scroll bars; the Back key returns to the previous screen.
class SettingsMenuController : public IMenuController {
  public:
    engine::Ref<engine::Scrollbar> musicScrollbar;
    engine::Ref<engine::Scrollbar> soundScrollbar;

    void OnEnable() override;
    void OnDisable() override;

    // Wired to the scroll bars' value changes.
    void MusicValueChanged();
    void SoundValueChanged();
};

// Sliders; the music slider drives the menu music at once. Its own per-frame step replaces
// the base's, so the Back key does nothing here.
class ApplicationManager : public IMenuController {
  public:
    engine::Ref<engine::Slider> Music;
    engine::Ref<engine::Slider> SFX;
    engine::Ref<engine::AudioSource> myMusic;  // the background music
    float aaaa = 0;                            // music level read at start
    float bbbb = 0;                            // sound level read at start

    void Start() override;
    void Update() override;

    // Stores both sliders' levels and saves.
    void audioback();
};

}  // namespace game
