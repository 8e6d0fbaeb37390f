#include "game/util/audio_volume.h"

#include "engine/audio/audio_source.h"
#include "game/progress/data_centre.h"

namespace game {

void BGMUSICScript::Update() {
    if (auto source = GetComponent<engine::AudioSource>()) source->volume = DataCentre::MUSIC;
}

void SOUNDScript::Start() {
    if (auto source = GetComponent<engine::AudioSource>()) source->volume = DataCentre::SOUND;
}

}  // namespace game
