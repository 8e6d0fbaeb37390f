/*
 * Shows the stored music and sound levels on the controls of two settings screens and writes the
 * controls' values back. DataCentre's static levels are the shared state: each screen loads them
 * first, then copies them into its controls, and every change made to a level here is followed by
 * a save.
 */
#include "game/frontend/audio_settings.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/slider.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"

namespace game {

void SettingsMenuController::OnEnable() {
    DataCentre::Load();
    // Without notifying: showing the stored levels is not a change to store.
    if (musicScrollbar) musicScrollbar->SetValueWithoutNotify(DataCentre::MUSIC);
    if (soundScrollbar) soundScrollbar->SetValueWithoutNotify(DataCentre::SOUND);
    SetSecondBanner(true);
}

void SettingsMenuController::OnDisable() {
    SetSecondBanner(false);
}

void SettingsMenuController::MusicValueChanged() {
    if (!musicScrollbar) return;
    DataCentre::MUSIC = musicScrollbar->value();
    DataCentre::Save();
}

void SettingsMenuController::SoundValueChanged() {
    if (!soundScrollbar) return;
    DataCentre::SOUND = soundScrollbar->value();
    DataCentre::Save();
}

void ApplicationManager::Start() {
    DataCentre::Load();
    aaaa = DataCentre::MUSIC;
    if (myMusic) myMusic->volume = aaaa;
    if (Music) Music->SetValue(aaaa);
    bbbb = DataCentre::SOUND;
    if (SFX) SFX->SetValue(bbbb);
}

void ApplicationManager::Update() {
    // Polled each frame, so the volume follows the slider while the stored level waits for
    // audioback.
    if (myMusic && Music) myMusic->volume = Music->value();
}

void ApplicationManager::audioback() {
    if (Music) DataCentre::MUSIC = Music->value();
    if (SFX) DataCentre::SOUND = SFX->value();
    DataCentre::Save();
}

}  // namespace game
