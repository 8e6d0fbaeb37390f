#include "game/util/random_sounds.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/physics/collision.h"
#include "game/util/cosmetic_random.h"

namespace game {

void PlayNoRepeatRandomSound(engine::AudioSource& source, ClipList& clips) {
    if (clips.empty()) {
        engine::Log::Warning("No clips to play on " + source.name());
        return;
    }
    // Slot 0 holds the clip played last; a list of one has nothing else to pick.
    std::size_t pick =
        clips.size() > 1
            ? static_cast<std::size_t>(CosmeticRandom().Range(1, static_cast<int>(clips.size())))
            : 0;
    source.SetClip(clips.at(pick));
    source.pitch = 0.9f + CosmeticRandom().value() * 0.1f;
    source.Play();
    std::swap(clips.at(0), clips.at(pick));
}

void footsounds::Start() {
    myaudio = GetComponent<engine::AudioSource>();
}

void footsounds::OnCollisionEnter(const engine::Collision&) {
    if (!myaudio || myaudio->isPlaying()) return;
    PlayNoRepeatRandomSound(*myaudio, Sounds);
}

void ImpactAudio::Awake() {
    myaudio = GetComponent<engine::AudioSource>();
}

void ImpactAudio::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.relativeVelocity.magnitude() <= kMinimumImpactSpeed) return;
    if (!myaudio || myaudio->isPlaying()) return;
    PlayNoRepeatRandomSound(*myaudio, impactSounds);
}

void playrandomsound::Start() {
    myaudio = GetComponent<engine::AudioSource>();
    if (myaudio) PlayNoRepeatRandomSound(*myaudio, Sounds);
}

}  // namespace game
