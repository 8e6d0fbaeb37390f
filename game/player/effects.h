#pragma once
// Small shot effects: the marks shots leave on surfaces, ejected cases, the muzzle flash that
// puts itself out, and the enemies' visible bullet.

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/layers.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class MeshRenderer;
}  // namespace engine

namespace game {

// The kinds of mark a surface keeps: a bullet's hole, a blast's scorch.
enum class MarkKind { BulletHole, Scorch };

// The scene's marks of shots: a fixed ring of flat discs made once, so steady firing creates
// nothing; a new mark takes the oldest disc. A mark sits on the struck surface, facing out of it
// a little off it (no flicker against the surface), turned a random amount about the normal.
// It follows what it was left on (a door sliding, a robot walking) and goes with it when that is
// removed or switched off. After `lifetime` seconds of game time it fades out over `fadeTime`.
class ImpactMarks : public engine::Behaviour {
  public:
    static constexpr int kCapacity = 64;
    static constexpr const char* kObjectName = "ImpactMarks";
    float lifetime = 20;
    float fadeTime = 3;
    float surfaceOffset = 0.01f;  // metres off the surface, along its normal

    void Awake() override;
    void LateUpdate() override;
    // The discs go with the ring.
    void OnDestroy() override;

    // Leaves a mark at `point` on the surface facing `normal`, following `host` (may be null:
    // a mark that stays where it is put).
    void Leave(MarkKind kind, engine::Vector3 point, engine::Vector3 normal,
               engine::Transform* host);
    // Marks showing now.
    int liveCount() const;
    // The disc of slot i (0 to kCapacity - 1); null out of range.
    engine::GameObject* disc(int i) const;

  private:
    struct Mark {
        engine::Ref<engine::GameObject> disc;
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Ref<engine::Transform> host;
        bool followsHost = false;
        bool live = false;
        engine::Vector3 localPoint;        // in the host's space
        engine::Quaternion localRotation;  // relative to the host's rotation
        float leftAt = 0;
        float alpha = 1;
    };
    void Retire(Mark& mark);
    bool Follow(Mark& mark);  // false when the host is gone
    void Fade(Mark& mark, float now);
    std::vector<Mark> marks_;
    std::size_t next_ = 0;
};

// On a blast: marks the nearest surface within `reach` with a scorch, once, when it goes off.
class ScorchMark : public engine::Behaviour {
  public:
    float reach = 1.5f;
    engine::LayerMask mask = engine::kDefaultRaycastLayers;
    engine::Ref<ImpactMarks> marks;  // the scene's, looked up when empty

    void Start() override;
};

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
