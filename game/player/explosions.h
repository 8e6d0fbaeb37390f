#pragma once
// What hurts by area or by touch: the explosion (push and damage within a radius), flame
// particles and damage volumes.

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

// On an explosion template: sounds, then pushes and hurts every collider within `radius` once.
class explosionForce : public engine::Behaviour {
  public:
    float radius = 5;
    float power = 200;
    float waitTime = 5;
    float damage = 150;
    engine::Ref<engine::AudioSource> myaudio;
    // Slot 0 holds the clip played last, so the next blast picks another.
    std::vector<std::shared_ptr<const engine::AudioClip>> explodeSounds;
    engine::Vector3 myrotation;  // Euler degrees

    void Start() override;

  private:
    void PlaySound();
    void Blast();
};

// On a flame particle system: every particle that touches something hurts it by 5.
class flamedamage : public engine::Behaviour {
  public:
    void OnParticleCollision(engine::GameObject& other) override;
};

// A volume that, while `setOn`, hurts what stays inside by `damage` per second and sprays
// particles (blood on "flesh") with a looping sound.
class triggerdamage : public engine::Behaviour {
  public:
    float damage = 0;  // per second
    engine::Ref<engine::GameObject> particles;
    engine::Ref<engine::GameObject> bloodparticles;
    std::shared_ptr<const engine::AudioClip> impactsound;
    engine::Ref<engine::AudioSource> myAudioSource;
    bool setOn = false;

    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    // Stops the sprays and the sound.
    void ShutDown();
    void StopEmissions();
    using Sprays = std::vector<engine::Ref<engine::ParticleSystem>>;
    static void Spray(Sprays& sprays);

    Sprays sparkSprays_;  // the systems under particles
    Sprays bloodSprays_;  // the systems under bloodparticles
};

}  // namespace game
