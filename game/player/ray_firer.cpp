/*
 * Fires bullet and melee rays and marks what they hit. Both kinds go through one cast, which
 * pushes the struck body and sends it "Damage"; the caller then picks an impact by the struck
 * object's tag. Since a "Damage" receiver may remove the object, callers check it again after the
 * cast. A melee strike plays its clip and sound first and casts its ray after a delay.
 */
#include "game/player/ray_firer.h"

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "game/player/spawn_template.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Random;
using engine::RaycastHit;
using engine::Vector3;

namespace {

const engine::MessageId kDamage("Damage");
const engine::MessageId kHitVector("hitvector");

constexpr float kMeleeSpread = 0.1f;
constexpr float kMeleeRange = 3;
constexpr float kMeleeForce = 500;
constexpr float kMeleeDamage = 50;

struct Shot {
    float spread, range, force, damage;
    int mask;
};

// Casts one ray from the firer along its forward axis with a random spread, pushes and hurts
// what it hits. False when nothing was hit.
bool CastShot(const engine::Transform& firer, const Shot& shot, RaycastHit& hit) {
    const Vector3 f = firer.forward(), u = firer.up(), r = firer.right();
    // The offsets are added to a unit forward axis, so a spread of 0.1 turns the ray by up to
    // about 5.7 degrees on each axis.
    const float a = Random::Range(-shot.spread, shot.spread);
    const float b = Random::Range(-shot.spread, shot.spread);
    if (!engine::Physics::Raycast(firer.position(), f + r * b + u * a, hit, shot.range,
                                  shot.mask)) {
        return false;
    }
    // The push follows the firer's forward axis, not the spread ray. It comes before the message,
    // whose receiver may remove the object.
    if (hit.rigidbody) hit.rigidbody->AddForceAtPosition(f * shot.force, hit.point);
    if (hit.gameObject) hit.gameObject->SendMessageUpwards(kDamage, shot.damage);
    return true;
}

// An impact sits on the surface: its up axis along the normal, turned a random whole number of
// degrees about that axis so repeated decals do not look stamped.
void PlaceImpact(const engine::Prefab& impact, const RaycastHit& hit, bool parented,
                 const engine::Component& owner, std::string_view field) {
    Quaternion onSurface = Quaternion::FromToRotation(Vector3::up(), hit.normal);
    const int turn = Random::Range(-90, 90);
    // Multiplied on the right, the turn happens about the template's own up axis before that axis
    // is tilted onto the normal, so the impact stays flat on the surface.
    onSurface = onSurface * Quaternion::AngleAxis(static_cast<float>(turn), Vector3::up());
    GameObject* placed = SpawnTemplate(impact, hit.point, onSurface, owner, field);
    // Parented impacts move with the object they mark.
    if (placed != nullptr && parented && hit.transform) {
        placed->transform().SetParent(hit.transform.get(), true);
    }
}

}  // namespace

void raycastfire::fire() {
    // Each ray gets its own spread and full damage: a count of 8 at damage 50 can deal 400. A
    // count of zero fires nothing.
    for (int i = 0; i < projectilecount; ++i) firebullet();
}

raycastfire::Impact raycastfire::BulletImpactFor(const GameObject& struck) const {
    const std::string& tag = struck.tag();
    if (tag == "Untagged") return {&impactnormal, "impactnormal", true};
    if (tag == "concrete") return {&impactconcrete, "impactconcrete", true};
    if (tag == "nodecal") return {&impactnodecal, "impactnodecal", false};
    if (tag == "metal") return {&impactmetal, "impactmetal", true};
    if (tag == "wood") return {&impactwood, "impactwood", true};
    if (tag == "water") return {&impactwater, "impactwater", false};
    if (tag == "glass") return {&impactglass, "impactglass", true};
    // "flesh" also ends here; firebullet handles it separately because it needs an extra message
    // and an unparented impact.
    return {nullptr, "", false};
}

void raycastfire::firebullet() {
    RaycastHit hit;
    if (!CastShot(transform(), {inaccuracy, range, force, damage, mask}, hit)) return;
    if (!hit.gameObject) return;  // removed by its own "Damage" receiver: nothing to mark
    GameObject& struck = *hit.gameObject;
    if (const Impact impact = BulletImpactFor(struck); impact.prefab != nullptr) {
        PlaceImpact(*impact.prefab, hit, true, *this, impact.field);
        if (impact.leavesHole && marks)
            marks->Leave(MarkKind::BulletHole, hit.point, hit.normal, hit.transform.get());
    } else if (struck.CompareTag("flesh")) {
        // Tells the struck object where the bullet entered, after CastShot has already sent the
        // damage.
        struck.SendMessageUpwards(kHitVector, hit.point);
        PlaceImpact(impactblood, hit, false, *this, "impactblood");
    }
}

// Uses the fixed melee values, so a weapon's tuning of the firer changes just the mask here.
// Anything not tagged "flesh" gets the melee impact, including tags that bullets leave unmarked,
// and no hole is made.
void raycastfire::fireMelee() {
    RaycastHit hit;
    if (!CastShot(transform(), {kMeleeSpread, kMeleeRange, kMeleeForce, kMeleeDamage, mask}, hit))
        return;
    if (!hit.gameObject) return;
    if (hit.gameObject->CompareTag("flesh")) {
        PlaceImpact(impactblood, hit, false, *this, "impactblood");
    } else {
        PlaceImpact(impactmelee, hit, true, *this, "impactmelee");
    }
}

void meleeWeapon::Awake() {
    if (rayfirer) weaponfirer = rayfirer->GetComponent<raycastfire>();
    myanimation = GetComponent<engine::Animation>();
}

void meleeWeapon::melee() {
    // A strike cannot start while the previous clip plays, so clip length sets the pace.
    if (myanimation && myanimation->isPlaying()) return;
    if (!attackAnims.empty()) {
        // The integer range leaves out its upper end: three clips give index 0, 1 or 2.
        const auto& clip = attackAnims.at(
            static_cast<std::size_t>(Random::Range(0, static_cast<int>(attackAnims.size()))));
        if (clip && myanimation) {
            // Added on first use and found by name afterwards, so clips in the list need distinct
            // names.
            if (myanimation->FindState(clip->name()) == nullptr) myanimation->AddClip(clip);
            myanimation->Play(clip->name());
        } else {
            LogMissing(*this, clip ? "myanimation" : "attack clip");
        }
    } else {
        LogMissing(*this, "attackAnims");
    }
    if (myAudioSource && attackSound) {
        myAudioSource->SetClip(attackSound);
        myAudioSource->pitch = 0.9f + Random::value() * 0.1f;
        myAudioSource->Play();
    }
    // Started even when no clip could be played: the strike does not depend on the animation.
    StartCoroutine(StrikeAfterDelay());
}

engine::Routine meleeWeapon::StrikeAfterDelay() {
    co_await engine::Seconds(firedelay);
    if (!weaponfirer) {
        LogMissing(*this, "weaponfirer");
        co_return;
    }
    // The ray is cast from where the firer points after the delay, not where it pointed when the
    // strike began.
    weaponfirer->fireMelee();
}

}  // namespace game
