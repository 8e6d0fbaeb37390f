/*
 * Applies damage from blasts, flame particles and trigger volumes, in each case by sending
 * "Damage" upwards from the object that was hit, so the receiver may sit on a parent of the
 * collider. The blast does its work once, in Start, and then waits for its timed destruction. The
 * volume works from repeated stay reports, which pick the spray, keep the sound looping and deal
 * the damage, while Update polls setOn so that switching off takes effect even when nothing is
 * inside.
 */
#include "game/player/explosions.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/util/random_sounds.h"

namespace game {

using engine::Random;

namespace {

const engine::MessageId kDamage("Damage");
constexpr float kFlameDamage = 5;
constexpr float kBlastLift = 3;
constexpr float kSprayRate = 10;  // particles per second

std::vector<engine::Ref<engine::ParticleSystem>> SystemsUnder(
    const engine::Ref<engine::GameObject>& holder) {
    // An empty holder gives an empty list, which Spray and StopEmissions then loop over without
    // effect.
    if (!holder) return {};
    return holder->GetComponentsInChildren<engine::ParticleSystem>(true);
}

}  // namespace

// ---- explosionForce ----

void explosionForce::Start() {
    transform().SetEulerAngles(myrotation);
    // Queued with a delay, so the sound and the blast below still get their turn.
    engine::Destroy(gameObject(), waitTime);
    PlaySound();
    Blast();
}

void explosionForce::PlaySound() {
    if (!myaudio) {
        engine::Log::Error("'" + name() + "': explosionForce has no myaudio, the blast is silent");
        return;
    }
    if (explodeSounds.empty()) {
        engine::Log::Error("'" + name() +
                           "': explosionForce has no explodeSounds, the blast is silent");
        return;
    }
    PlayNoRepeatRandomSound(*myaudio, explodeSounds, Random::Generator());
}

void explosionForce::Blast() {
    const engine::Vector3 centre = transform().position();
    // Each collider counts: a target built of several is pushed and hurt once per collider.
    for (const auto& collider : engine::Physics::OverlapSphere(centre, radius)) {
        if (!collider) continue;
        if (auto body = collider->attachedRigidbody()) {
            body->AddExplosionForce(power, centre, radius, kBlastLift);
        }
        // Sent outside the body check: a collider without a rigidbody is hurt too, by the full
        // damage wherever it lies in the radius.
        collider->gameObject().SendMessageUpwards(kDamage, damage);
    }
}

// ---- flamedamage ----

void flamedamage::OnParticleCollision(engine::GameObject& other) {
    other.SendMessageUpwards(kDamage, kFlameDamage);
}

// ---- triggerdamage ----

void triggerdamage::Start() {
    if (myAudioSource) myAudioSource->Stop();
    sparkSprays_ = SystemsUnder(particles);
    bloodSprays_ = SystemsUnder(bloodparticles);
}

void triggerdamage::Update() {
    if (!setOn) ShutDown();
}

void triggerdamage::OnTriggerStay(engine::Collider& other) {
    if (!setOn) {
        ShutDown();
        return;
    }
    Spray(other.CompareTag("flesh") ? bloodSprays_ : sparkSprays_);
    // Started just when idle, since a restart on each physics step would hold the clip at its
    // beginning.
    if (myAudioSource && !myAudioSource->isPlaying()) {
        if (impactsound) myAudioSource->SetClip(impactsound);
        myAudioSource->loop = true;
        myAudioSource->volume = 1;
        myAudioSource->Play();
    }
    // Stay reports come once per physics step, where deltaTime is the step: damage per second.
    other.gameObject().SendMessageUpwards(kDamage, damage * engine::Time::deltaTime());
}

void triggerdamage::OnTriggerExit(engine::Collider&) {
    // One leaver stops both sprays; if something else is still inside, its next stay report
    // switches the matching one on again.
    StopEmissions();
}

void triggerdamage::ShutDown() {
    StopEmissions();
    if (myAudioSource) myAudioSource->Stop();
}

void triggerdamage::StopEmissions() {
    for (Sprays* sprays : {&sparkSprays_, &bloodSprays_}) {
        for (auto& system : *sprays) {
            if (system) system->emission.enabled = false;
        }
    }
}

void triggerdamage::Spray(Sprays& sprays) {
    for (auto& system : sprays) {
        if (!system) continue;
        system->emission.enabled = true;
        system->emission.rateOverTime = kSprayRate;
        if (!system->isPlaying()) system->Play();
    }
}

}  // namespace game
