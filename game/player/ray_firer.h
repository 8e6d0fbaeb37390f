#pragma once
// The shot rays: the ray firer the weapons aim (`raycastfire`) and the melee strike that uses it
// (`meleeWeapon`). What a ray hits gets "Damage" and an impact chosen by its tag; a bullet also
// leaves a hole on a hard surface (not on water, flesh or "nodecal").

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/layers.h"
#include "game/player/effects.h"

namespace engine {
class Animation;
class AnimationClip;
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

// Its object's position and axes define the shot. Weapons overwrite the tuning when drawn.
class raycastfire : public engine::Behaviour {
  public:
    float force = 500;
    float damage = 50;
    float range = 100;
    engine::LayerMask mask = engine::kDefaultRaycastLayers;
    int projectilecount = 1;
    float inaccuracy = 0;
    engine::Prefab impactnormal;
    engine::Prefab impactconcrete;
    engine::Prefab impactwood;
    engine::Prefab impactblood;
    engine::Prefab impactwater;
    engine::Prefab impactmetal;
    engine::Prefab impactglass;
    engine::Prefab impactmelee;
    engine::Prefab impactnodecal;
    // Where bullet holes go; none are left while it is empty.
    engine::Ref<ImpactMarks> marks;

    // `firebullet` projectilecount times.
    void fire();
    // One shot ray with the firer's spread, range, push and damage.
    void firebullet();
    // One short melee ray: spread 0.1, 3 units, push 500, damage 50.
    void fireMelee();

  private:
    struct Impact {
        const engine::Prefab* prefab;  // null for tags that leave nothing
        const char* field;
        bool leavesHole;
    };
    // The template a bullet leaves on a surface of the struck object's tag.
    Impact BulletImpactFor(const engine::GameObject& struck) const;
};

// Strikes with a random attack clip and, `firedelay` later, a melee ray of the firer.
class meleeWeapon : public engine::Behaviour {
  public:
    std::shared_ptr<const engine::AudioClip> attackSound;
    engine::Ref<engine::AudioSource> myAudioSource;
    std::vector<std::shared_ptr<const engine::AnimationClip>> attackAnims;
    engine::Ref<engine::GameObject> rayfirer;
    engine::Ref<raycastfire> weaponfirer;        // found on rayfirer at creation
    engine::Ref<engine::Animation> myanimation;  // found on its own object at creation
    float firedelay = 0.2f;

    void Awake() override;
    void melee();

    MESSAGE_TABLE(meleeWeapon, engine::Behaviour, Receiver("melee", &meleeWeapon::melee))

  private:
    engine::Routine StrikeAfterDelay();
};

}  // namespace game
