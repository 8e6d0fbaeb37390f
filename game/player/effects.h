#pragma once
// Small shot effects: ejected cases, the muzzle flash that puts itself out, and the enemies'
// visible bullet.

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/layers.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

// An ejected case: lands at a random turn, clinks on contact and vanishes after `waitTime`.
class shell : public engine::Behaviour {
  public:
    float waitTime = 2;
    engine::Ref<engine::AudioSource> myAudioSource;
    std::vector<std::shared_ptr<const engine::AudioClip>> shellsounds;
    engine::LayerMask desiredmask;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The layer a case moves to on contact: 1 shifted left by the mask's value modulo 32;
    // -1 when that is no layer at all.
    static int LayerAfterContact(engine::LayerMask desired);

  private:
    bool badLayerLogged_ = false;
};

// Deactivates its own object 0.1 s of real time after being shown (pause or not).
class MuzzleFlash : public engine::Behaviour {
  public:
    void OnEnable() override;

  private:
    engine::Routine HideSoon();
};

// The enemies' tracer: flies off, turns towards the player and is gone after 2 s or on the
// first trigger it enters. It deals no damage.
class BulletScript : public engine::Behaviour {
  public:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
