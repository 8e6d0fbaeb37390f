#include "game/util/random_sounds.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/physics/collision.h"
#include "game/util/cosmetic_random.h"

namespace game {

bool PlayNoRepeatRandomSound(engine::AudioSource& source, ClipList& clips,
                             engine::RandomGenerator& random) {
    if (clips.empty()) return false;
    // Slot 0 holds the clip played last; a list of one has nothing else to pick.
    const std::size_t pick =
        clips.size() > 1 ? static_cast<std::size_t>(random.Range(1, static_cast<int>(clips.size())))
                         : 0;
    source.SetClip(clips.at(pick));
    source.pitch = 0.9f + random.value() * 0.1f;
    source.Play();
    std::swap(clips.at(0), clips.at(pick));
    return true;
}

namespace {

// Props draw from the cosmetic generator, so they never shift the game's own draws.
void PlayPropSound(engine::AudioSource& source, ClipList& clips) {
    if (!PlayNoRepeatRandomSound(source, clips, CosmeticRandom()))
        engine::Log::Warning("No clips to play on " + source.name());
}

}  // namespace

void footsounds::Start() {
    myaudio = GetComponent<engine::AudioSource>();
}

void footsounds::OnCollisionEnter(const engine::Collision&) {
    if (!myaudio || myaudio->isPlaying()) return;
    PlayPropSound(*myaudio, Sounds);
}

void ImpactAudio::Awake() {
    myaudio = GetComponent<engine::AudioSource>();
}

void ImpactAudio::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.relativeVelocity.magnitude() <= kMinimumImpactSpeed) return;
    if (!myaudio || myaudio->isPlaying()) return;
    PlayPropSound(*myaudio, impactSounds);
}

void playrandomsound::Start() {
    myaudio = GetComponent<engine::AudioSource>();
    if (myaudio) PlayPropSound(*myaudio, Sounds);
}

}  // namespace game
