#pragma once
// door1: a sliding door. The player standing in its trigger presses "Action" to open or close
// it; the door part slides at a fixed speed and reverses from wherever it is.

#include <memory>

#include "engine/core/engine.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

class door1 : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> door;              // the moving part
    engine::Ref<engine::AudioSource> myAudioSource;   // loops the sliding sound
    engine::Ref<engine::AudioSource> myAudioSource2;  // the action click
    std::shared_ptr<const engine::AudioClip> moveSound;
    std::shared_ptr<const engine::AudioClip> actionsound;
    bool canOpen = true;
    float speed = 2.0f;            // units per second
    engine::Vector3 moveposition;  // open offset, in the door part's local space

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    bool isOpening() const { return opendoor; }

  private:
    void Slide();
    void UpdateSlidingSound();

    engine::Vector3 oldposition;
    engine::Vector3 currentposition;
    engine::Vector3 startposition;
    float doorvelocity = 0;
    bool opendoor = false;
    // The player was in the trigger at the last physics step.
    bool playerInside_ = false;
};

}  // namespace game
