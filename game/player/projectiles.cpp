/*
 * Launches grenades from the hand and runs the thrown and shot bodies until they end. A throw
 * spends a grenade at once, and a coroutine launches the body after a delay. A grenade then
 * explodes on its own timer, while the fire bottle and rocket burst on a collision and the arrow
 * sticks to what it struck. The three collision handlers set a flag first, so further contacts do
 * nothing.
 */
#include "game/player/projectiles.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/player/spawn_template.h"

namespace game {

using engine::Quaternion;
using engine::Random;
using engine::Vector3;

namespace {

const engine::MessageId kDamage("Damage");
constexpr float kArrowPush = 100;

}  // namespace

// ---- throwgrenade ----

void throwgrenade::Awake() {
    if (!myanimation) myanimation = GetComponent<engine::Animation>();
}

void throwgrenade::throwstuff() {
    // Looked up at the first throw that finds them empty, then kept for later throws.
    if (!player) player = engine::GameObject::Find("playerController");
    if (!inventory && player) inventory = player->GetComponent<GrenadeInventory>();
    if (!inventory) {
        LogMissing(*this, "inventory");
        return;
    }
    if (!myanimation) {
        LogMissing(*this, "myanimation");
        return;
    }
    // The running throw animation also limits the throwing rate.
    if (myanimation->isPlaying() || inventory->grenade <= 0) return;
    inventory->grenade -= 1;
    StartCoroutine(LaunchAfterDelay());
    if (myAudioSource && throwSound) {
        myAudioSource->SetClip(throwSound);
        // Varies the pitch between 0.9 and 1.0 so repeated throws do not sound identical.
        myAudioSource->pitch = 0.9f + Random::value() * 0.1f;
        myAudioSource->Play();
    }
    myanimation->Play("throwAnim");
}

engine::Routine throwgrenade::LaunchAfterDelay() {
    co_await engine::Seconds(ejectdelay);
    // The position is read after the wait, so the grenade leaves from where the hand is by then.
    engine::GameObject* thrown = SpawnTemplate(projectile, transform().position(),
                                               transform().rotation(), *this, "projectile");
    if (thrown == nullptr) co_return;
    if (auto body = thrown->GetComponent<engine::Rigidbody>()) {
        // Along the hand's own axes: a throwforce of 200 gives 200 forward and 50 up, an arc
        // starting about 14 degrees above its aim.
        body->AddRelativeForce({0, throwforce * 0.25f, throwforce});
    } else {
        LogMissing(*this, "projectile's Rigidbody");
    }
}

// ---- grenade ----

void grenade::Start() {
    StartCoroutine(ExplodeAfterWait());
}

engine::Routine grenade::ExplodeAfterWait() {
    co_await engine::Seconds(waitTime);
    SpawnTemplate(explosion, transform().position(), transform().rotation(), *this, "explosion");
    engine::Destroy(gameObject());
}

// ---- molotovcocktail ----

void molotovcocktail::OnCollisionEnter(const engine::Collision&) {
    if (broken_) return;  // removal waits for the frame's end; break once
    broken_ = true;
    const Vector3 at = transform().position();
    const Quaternion turn = transform().rotation();
    SpawnTemplate(explosion, at, turn, *this, "explosion");
    SpawnTemplate(brokenmodel, at, turn, *this, "brokenmodel");
    engine::Destroy(gameObject());
}

// ---- rocket ----

void rocket::Start() {
    // A rocket that hits nothing is removed after waitTime without an explosion.
    engine::Destroy(gameObject(), waitTime);
    body_ = GetComponent<engine::Rigidbody>();
    if (!body_) LogMissing(*this, "Rigidbody");
}

void rocket::Update() {
    if (body_) body_->AddRelativeForce({0, 0, speed});
}

void rocket::OnCollisionEnter(const engine::Collision&) {
    if (exploded_) return;
    exploded_ = true;
    // Identity rotation keeps the explosion upright whatever the flight direction.
    SpawnTemplate(explosion, transform().position(), Quaternion::identity(), *this, "explosion");
    engine::Destroy(gameObject());
}

// ---- arrow ----

void arrow::Start() {
    body_ = GetComponent<engine::Rigidbody>();
    if (!body_) LogMissing(*this, "Rigidbody");
}

void arrow::Update() {
    if (body_ && !stuck_) body_->AddRelativeForce({0, 0, speed});
}

void arrow::OnCollisionEnter(const engine::Collision& collision) {
    // Once stuck it is part of what it struck; later bumps are not new hits.
    if (stuck_) return;
    stuck_ = true;
    const Vector3 forward = transform().forward();
    // Parented with its world pose kept, so the arrow moves along with what it struck.
    if (collision.collider) transform().SetParent(&collision.collider->transform(), true);
    // The arrow's own position stands in when the collision reports no contact point.
    Vector3 at = transform().position();
    if (!collision.contacts.empty()) {
        at = collision.contacts.front().point;
        transform().SetPosition(at);
    }
    if (collision.rigidbody) collision.rigidbody->AddForceAtPosition(forward * kArrowPush, at);
    // Sent upwards so a receiver on a parent of the struck part also gets the damage.
    if (collision.gameObject) collision.gameObject->SendMessageUpwards(kDamage, damage);
    if (body_) {
        // Without a body the physics no longer moves the arrow, and it follows its parent.
        engine::Destroy(*body_);
        body_ = {};
    }
}

}  // namespace game
