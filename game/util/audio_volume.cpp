/*
 * Copies DataCentre's volumes onto the AudioSource of the same object, and does nothing where
 * there is none.
 */
#include "game/util/audio_volume.h"

#include "engine/audio/audio_source.h"
#include "game/progress/data_centre.h"

namespace game {

void BGMUSICScript::Update() {
    if (!source_) source_ = GetComponent<engine::AudioSource>();
    if (auto* source = source_.get()) source->volume = DataCentre::MUSIC;
}

void SOUNDScript::Start() {
    if (auto source = GetComponent<engine::AudioSource>()) source->volume = DataCentre::SOUND;
}

}  // namespace game
