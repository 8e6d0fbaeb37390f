/*
 * Runs short-lived shot effects, each managing its own end. ImpactMarks owns a pool of discs:
 * Awake builds it, Leave places the next disc, and LateUpdate moves, fades and finally hides those
 * in use, so Awake must have run before a mark can appear. ScorchMark feeds that pool once, from
 * its Start. The shell, muzzle flash and bullet do not use the pool: the first and last destroy
 * their objects after a delay, while the flash is deactivated so that it can be shown again.
 */
#include "game/player/effects.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/spawn_template.h"
#include "game/util/cosmetic_random.h"

namespace game {

using engine::Random;

namespace {

constexpr float kMuzzleFlashTime = 0.1f;
constexpr float kBulletPush = 100;
constexpr float kBulletLife = 2;

// How each kind of mark looks: a disc this wide (metres) in this colour. Both are a little
// see-through, so the surface's own pattern shows at their edge of darkness.
struct MarkLook {
    float diameter;
    engine::Color color;
};
// Indexed by the value of MarkKind, so the rows must stay in the order of the enum.
constexpr MarkLook kMarkLooks[] = {
    {0.07f, {0.04f, 0.035f, 0.03f, 0.92f}},  // BulletHole
    {1.4f, {0.06f, 0.05f, 0.045f, 0.8f}},    // Scorch
};
constexpr float kDiscThickness = 0.002f;

// A value outside the table falls back to row 0, the bullet hole, instead of reading past the end.
const MarkLook& LookOf(MarkKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return kMarkLooks[index < std::size(kMarkLooks) ? index : 0];
}

}  // namespace

// ---- ImpactMarks ----

void ImpactMarks::Awake() {
    // A ring that is already built is kept; building it again would lose track of the existing
    // discs.
    if (!marks_.empty()) return;
    marks_.resize(kCapacity);
    int index = 0;
    for (Mark& mark : marks_) {
        // Not a child: a disc keeps its own shape whatever the scale of the surface it is on.
        auto& disc = engine::CreatePrimitive(engine(), engine::PrimitiveType::Cylinder,
                                             "ImpactMark" + std::to_string(index++));
        auto renderer = disc.GetComponent<engine::MeshRenderer>();
        if (renderer) {
            renderer->castShadows = false;
            renderer->material();  // its own, so each fades alone
        }
        // Keeps the discs out of rays whose mask leaves this layer out, so that a mark does not
        // stop a later shot.
        disc.SetLayer(engine::kLayerIgnoreRaycast);
        disc.SetActive(false);
        mark.disc = disc;
        mark.renderer = renderer;
    }
}

void ImpactMarks::OnDestroy() {
    for (Mark& mark : marks_) {
        if (mark.disc) engine::Destroy(*mark.disc);
    }
}

void ImpactMarks::Leave(MarkKind kind, engine::Vector3 point, engine::Vector3 normal,
                        engine::Transform* host) {
    if (marks_.empty()) return;
    const float length = normal.magnitude();
    // Written as a negation so that a NaN length is rejected too; this also guards the division
    // below.
    if (!(length > 1e-6f)) return;  // no surface to lie on
    normal = normal / length;
    Mark& mark = marks_[next_];
    // Slots are handed out in turn, 63 being followed by 0, so the next slot is the one used
    // longest ago. It is taken even if its mark is still showing.
    next_ = (next_ + 1) % marks_.size();
    if (!mark.disc) return;  // someone removed the disc; the ring goes on without it
    const MarkLook& look = LookOf(kind);
    const float turn = static_cast<float>(CosmeticRandom().Range(-90, 90));
    // The right-hand factor applies first: the disc's up axis is tipped onto the normal, then the
    // disc is spun about that normal. In the other order the spin axis would no longer match the
    // disc's own.
    const engine::Quaternion rotation =
        engine::Quaternion::AngleAxis(turn, normal) *
        engine::Quaternion::FromToRotation(engine::Vector3::up(), normal);
    const engine::Vector3 position = point + normal * surfaceOffset;
    engine::Transform& t = mark.disc->transform();
    // The cylinder primitive is 2 units tall and 1 wide, so the height is halved while the
    // diameter is used as it is: a scale of 0.001 gives a disc 0.002 thick.
    t.SetLocalScale({look.diameter, kDiscThickness * 0.5f, look.diameter});
    t.SetPositionAndRotation(position, rotation);
    // Kept apart from the reference so that Follow can tell a mark that never had a host from one
    // whose host has since been destroyed.
    mark.followsHost = host != nullptr;
    mark.host =
        host != nullptr ? engine::Ref<engine::Transform>(*host) : engine::Ref<engine::Transform>();
    if (host != nullptr) {
        // The surface offset is already included, so Follow can restore the place without knowing
        // the normal.
        mark.localPoint = host->InverseTransformPoint(position);
        mark.localRotation = engine::Quaternion::Inverse(host->rotation()) * rotation;
    }
    mark.leftAt = engine::Time::time();
    mark.alpha = look.color.a;
    // Also restores the full alpha, which the disc's previous mark may have faded away.
    if (mark.renderer) mark.renderer->material().color = look.color;
    mark.live = true;
    mark.disc->SetActive(true);
}

void ImpactMarks::LateUpdate() {
    const float now = engine::Time::time();
    for (Mark& mark : marks_) {
        if (!mark.live) continue;
        if (!mark.disc) {
            mark.live = false;
            continue;
        }
        // Following comes first: a mark whose host is gone disappears at once, whatever its age.
        if (!Follow(mark)) {
            Retire(mark);
            continue;
        }
        Fade(mark, now);
    }
}

bool ImpactMarks::Follow(Mark& mark) {
    if (!mark.followsHost) return true;
    if (!mark.host || !mark.host->gameObject().activeInHierarchy()) return false;
    const engine::Transform& host = *mark.host;
    const engine::Vector3 position = host.TransformPoint(mark.localPoint);
    const engine::Quaternion rotation = host.rotation() * mark.localRotation;
    engine::Transform& t = mark.disc->transform();
    // A wall stays put: its marks are not touched frame after frame.
    if (t.position() != position || !(t.rotation() == rotation))
        t.SetPositionAndRotation(position, rotation);
    return true;
}

void ImpactMarks::Fade(Mark& mark, float now) {
    const float age = now - mark.leftAt;
    if (age < lifetime) return;
    // With a lifetime of 20 and a fade of 3, an age of 21.5 leaves 1 - 1.5 / 3 = 0.5, so a bullet
    // hole's alpha of 0.92 drops to 0.46. A fadeTime of zero retires the mark as soon as its
    // lifetime is reached, without dividing by it.
    const float left = fadeTime > 0 ? 1 - (age - lifetime) / fadeTime : 0;
    if (left <= 0) {
        Retire(mark);
        return;
    }
    // Scaled from the alpha stored at the start, not the current one, which would compound the
    // fade frame after frame.
    if (mark.renderer) mark.renderer->material().color.a = mark.alpha * left;
}

// Only hides the disc: it stays in its slot, and next_ is not moved, until the ring comes round to
// it.
void ImpactMarks::Retire(Mark& mark) {
    mark.live = false;
    mark.host = engine::Ref<engine::Transform>();
    if (mark.disc) mark.disc->SetActive(false);
}

int ImpactMarks::liveCount() const {
    int count = 0;
    for (const Mark& mark : marks_) count += mark.live ? 1 : 0;
    return count;
}

engine::GameObject* ImpactMarks::disc(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= marks_.size()) return nullptr;
    return marks_[static_cast<std::size_t>(i)].disc.get();
}

// ---- ScorchMark ----

void ScorchMark::Start() {
    if (!marks) marks = engine::FindObjectOfType<ImpactMarks>();
    if (!marks) return;  // a scene without marks
    // The blast has no direction of its own: the nearest surface around it takes the scorch,
    // looking down first, where a rocket usually ends.
    static const engine::Vector3 kDirections[] = {
        engine::Vector3::down(), engine::Vector3::forward(), engine::Vector3::back(),
        engine::Vector3::left(), engine::Vector3::right(),   engine::Vector3::up(),
    };
    const engine::Vector3 centre = transform().position();
    engine::RaycastHit nearest, hit;
    bool found = false;
    for (const engine::Vector3& direction : kDirections) {
        if (!engine::Physics::Raycast(centre, direction, hit, reach, mask)) continue;
        // The strict comparison keeps the earlier direction when two surfaces are equally near, so
        // the floor wins over a wall at the same distance.
        if (!found || hit.distance < nearest.distance) nearest = hit;
        found = true;
    }
    if (!found) return;
    engine::Transform* host = nearest.transform ? nearest.transform.get() : nullptr;
    marks->Leave(MarkKind::Scorch, nearest.point, nearest.normal, host);
}

// ---- shell ----

void shell::Start() {
    engine::Destroy(gameObject(), waitTime);
    transform().Rotate(engine::Vector3::up(), Random::Range(-90.0f, 90.0f));
}

int shell::LayerAfterContact(engine::LayerMask desired) {
    // The shift is done in 64 bits because a shift by 31 gives 2147483648, which does not fit an
    // int. The mask to 0..31 keeps the shift count valid for negative or large values.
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
            // Logged once per case, however often it bounces.
            engine::Log::Error(
                "'" + name() + "': desiredmask " + std::to_string(desiredmask.value) +
                " gives no layer, the case keeps layer " + std::to_string(gameObject().layer()));
        }
    }
    // A clink still playing is left to finish, so quick bounces do not restart it.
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
    // Started at each enabling, so a flash that is shown again also goes out again.
    StartCoroutine(HideSoon());
}

engine::Routine MuzzleFlash::HideSoon() {
    co_await engine::RealSeconds(kMuzzleFlashTime);
    gameObject().SetActive(false);
}

// ---- BulletScript ----

void BulletScript::Start() {
    // The push uses the spawn direction and must come before LookAt: turning first would send the
    // bullet straight towards the player.
    if (auto body = GetComponent<engine::Rigidbody>()) {
        body->AddForce(transform().forward() * kBulletPush);
    } else {
        LogMissing(*this, "Rigidbody");
    }
    if (auto target = engine::GameObject::FindWithTag("Player"))
        transform().LookAt(target->transform().position());
    // The limit for a bullet that enters no trigger; OnTriggerEnter ends it sooner.
    engine::Destroy(gameObject(), kBulletLife);
}

void BulletScript::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Info(other.name() + " " + name());
    engine::Destroy(gameObject());
}

}  // namespace game
