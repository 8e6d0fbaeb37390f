/*
 * Damage only lowers hit points; the work of dying waits for the next Update that finds them at
 * zero or below. For enemies a hit goes through BodyPartDamage, which scales it for the struck
 * collider and passes it to one shared DamageManager pool, while crates, explosives and lights
 * take the message themselves. Remains are spawned and nearby bodies pushed before the object asks
 * for its own removal, because both steps read its pose. Only DamageManager also counts the kill
 * and raises the score.
 */
#include "game/enemies/damage_receivers.h"

#include "engine/animation/animation.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "game/level/game_master.h"
#include "game/progress/data_centre.h"

namespace game {

using engine::Instantiate;
using engine::Log;
using engine::Quaternion;

void PushRigidbodiesAround(engine::Vector3 centre, float radius, float power) {
    for (auto& collider : engine::Physics::OverlapSphere(centre, radius)) {
        if (!collider) continue;
        if (auto body = collider->attachedRigidbody()) {
            body->AddExplosionForce(power, centre, radius, 3.0f, engine::ForceMode::Force);
        }
    }
}

namespace {

// Remains, explosion, push, removal: what every destroyed thing does after its own bookkeeping.
void SpawnAt(const engine::Prefab& prefab, engine::Transform& where, bool withRotation) {
    Instantiate(prefab, where.position(), withRotation ? where.rotation() : Quaternion::identity());
}

}  // namespace

void DamageManager::Update() {
    if (hitpoints > 0) return;
    engine::Transform& t = transform();
    // The count, the score and both spawns sit behind ab, so they happen once even if Update runs
    // again at zero hit points. The push and the removal below are outside this guard.
    if (ab == 1) {
        ab = 2;
        if (auto master = engine::FindObjectOfType<GameMaster>()) {
            master->TotalRobotsToDestoyed += 1;
        } else {
            Log::Error("DamageManager on '" + name() +
                       "': no GameMaster in the scene, the kill is not counted");
        }
        DataCentre::Score = SaturatingAdd(DataCentre::Score, 1);
        SpawnAt(spawnobject, t, true);
        SpawnAt(explosion, t, false);
    }
    PushRigidbodiesAround(t.position(), radius, power);
    engine::Destroy(gameObject());
}

void BodyPartDamage::Damage(float amount) {
    // With partDamage 2 a hit of 10 takes 20 from the pool; the default of 0 lets nothing through.
    // The result is kept for lastScaledDamage.
    temppp = partDamage * amount;
    damageManager->ApplyDamage(temppp);
}

void crate::Update() {
    if (hitpoints > 0) return;
    SpawnAt(spawnobject, transform(), true);
    PushRigidbodiesAround(transform().position(), radius, power);
    engine::Destroy(gameObject());
}

void explosive::Update() {
    if (hitpoints > 0) return;
    SpawnAt(spawnobject, transform(), true);
    SpawnAt(explosion, transform(), false);
    PushRigidbodiesAround(transform().position(), radius, power);
    engine::Destroy(gameObject());
}

void breakablelight::Update() {
    if (hitpoints > 0) return;
    SpawnAt(brokenobject, transform(), true);
    engine::Destroy(gameObject());
}

void DeathAnimation::Start() {
    // The removal is scheduled first so that a missing clip or component cannot keep the body.
    engine::Destroy(gameObject(), 3.0f);
    Anim = GetComponent<engine::Animation>();
    if (Anim) Anim->CrossFade("Death");
}

void LookAt::Update() {
    if (player) {
        transform().LookAt(player->transform().position());
        return;
    }
    // A player found here is first faced on the next frame.
    player = engine::GameObject::FindWithTag("Player");
}

}  // namespace game
