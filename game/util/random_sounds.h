#pragma once
// Props that play a random clip from a list without repeating the last one: footsteps on
// contact, impact sounds on hard hits, and a sound played once at start.

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

using ClipList = std::vector<std::shared_ptr<const engine::AudioClip>>;

// Plays a clip other than the one in slot 0 at a pitch from 0.9 to 1, then moves the played clip
// into slot 0 so it is not picked next time: the one no-repeat pick of every random sound. A
// list of one clip plays that clip; an empty list plays nothing and gives false. `random` makes
// both draws: the engine's own for sounds of the game (a seeded run draws them in its order),
// CosmeticRandom() for props.
bool PlayNoRepeatRandomSound(engine::AudioSource& source, ClipList& clips,
                             engine::RandomGenerator& random);

class footsounds : public engine::Behaviour {
  public:
    engine::Ref<engine::AudioSource> myaudio;
    ClipList Sounds;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class ImpactAudio : public engine::Behaviour {
  public:
    static constexpr float kMinimumImpactSpeed = 2.0f;  // metres per second, exclusive

    engine::Ref<engine::AudioSource> myaudio;
    ClipList impactSounds;

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class playrandomsound : public engine::Behaviour {
  public:
    engine::Ref<engine::AudioSource> myaudio;
    ClipList Sounds;

    void Start() override;
};

}  // namespace game
