#include "game/player/effects.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/player/spawn_template.h"

namespace game {

using engine::Random;

namespace {

constexpr float kMuzzleFlashTime = 0.1f;
constexpr float kBulletPush = 100;
constexpr float kBulletLife = 2;

}  // namespace

// ---- shell ----

void shell::Start() {
    engine::Destroy(gameObject(), waitTime);
    transform().Rotate(engine::Vector3::up(), Random::Range(-90.0f, 90.0f));
}

int shell::LayerAfterContact(engine::LayerMask desired) {
    const long long layer = 1LL << (desired.value & 31);
    return layer < engine::kLayerCount ? static_cast<int>(layer) : -1;
}

void shell::OnCollisionEnter(const engine::Collision&) {
    if (gameObject().layer() != desiredmask.value) {
        const int layer = LayerAfterContact(desiredmask);
        if (layer >= 0) {
            gameObject().SetLayer(layer);
        } else if (!badLayerLogged_) {
            // Shifting would name a layer beyond the last one; keep the case where it is.
            badLayerLogged_ = true;
            engine::Log::Error(
                "'" + name() + "': desiredmask " + std::to_string(desiredmask.value) +
                " gives no layer, the case keeps layer " + std::to_string(gameObject().layer()));
        }
    }
    if (!myAudioSource || myAudioSource->isPlaying()) return;
    if (shellsounds.empty()) {
        LogMissing(*this, "shellsounds");
        return;
    }
    const auto& clip = shellsounds.at(
        static_cast<std::size_t>(Random::Range(0, static_cast<int>(shellsounds.size()))));
    if (!clip) return;
    myAudioSource->SetClip(clip);
    myAudioSource->Play();
}

// ---- MuzzleFlash ----

void MuzzleFlash::OnEnable() {
    StartCoroutine(HideSoon());
}

engine::Routine MuzzleFlash::HideSoon() {
    co_await engine::RealSeconds(kMuzzleFlashTime);
    gameObject().SetActive(false);
}

// ---- BulletScript ----

void BulletScript::Start() {
    if (auto body = GetComponent<engine::Rigidbody>()) {
        body->AddForce(transform().forward() * kBulletPush);
    } else {
        LogMissing(*this, "Rigidbody");
    }
    if (auto target = engine::GameObject::FindWithTag("Player"))
        transform().LookAt(target->transform().position());
    engine::Destroy(gameObject(), kBulletLife);
}

void BulletScript::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Info(other.name() + " " + name());
    engine::Destroy(gameObject());
}

}  // namespace game
