/*
 * Emits, moves, collides and expires particles. ParticleSystems::AfterLateUpdate calls Simulate on
 * the active systems; Simulate first ages and moves the existing particles, sending moves through
 * Collide when collision is on, and then emits what the elapsed time owes. Collide asks the static
 * collisionQuery, changes the particle and calls Report, whose callbacks may emit, clear or
 * disable while the loops are still running. Hence the loops go by index, and particles are looked
 * up again after a collision.
 */
#include "engine/render/particle_system.h"

#include "engine/physics/raycast.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
// Distance a bounced particle is put back off the surface, so it does not hit it again at once.
constexpr float kSurfaceOffset = 1e-3f;

// Accepts the bounds in either order. A fixed range returns without using the random generator, so
// it leaves the sequence untouched.
float Draw(RandomGenerator& random, const ParticleRange& r) {
    return r.min == r.max ? r.min : random.Range(std::min(r.min, r.max), std::max(r.min, r.max));
}

}  // namespace

namespace {

// Particles collide with the physics world: a ray along each particle's move in the step.
bool PhysicsParticleQuery(Vector3 from, Vector3 to, int layerMask, ParticleHit& hit) {
    Vector3 step = to - from;
    float length = step.magnitude();
    if (length <= 0) return false;
    RaycastHit rayHit;
    if (!Physics::Raycast(from, step, rayHit, length, layerMask)) return false;
    hit.struck = rayHit.gameObject;
    hit.point = rayHit.point;
    hit.normal = rayHit.normal;
    return true;
}

}  // namespace

ParticleSystems::CollisionQuery ParticleSystems::collisionQuery = PhysicsParticleQuery;

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    emissionDebt_ = 0;
}

// Without clearing, live particles keep moving and ageing, because Simulate steps them whether or
// not playing_ is set.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing_ = false;
    emissionDebt_ = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // What exceeds maxParticles is dropped: with 1000 allowed and 990 alive, Emit(50) adds 10.
    const int room = std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    if (count <= 0) return;
    if (particles_.capacity() < static_cast<std::size_t>(main.maxParticles)) {
        particles_.reserve(static_cast<std::size_t>(std::min(main.maxParticles, 4096)));
    }
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    RandomGenerator& random = engine().random();
    Vector3 localPos;
    Vector3 localDir = Vector3::forward();
    if (shape.enabled) {
        if (shape.shapeType == ParticleSystemShapeType::Sphere) {
            Vector3 d = random.insideUnitSphere();
            // A point almost at the centre has no usable direction to normalise, so up stands in
            // for it.
            if (d.sqrMagnitude() < 1e-8f) d = Vector3::up();
            localDir = d.normalized();
            localPos = d * shape.radius;
        } else {
            const Vector2 disc = random.insideUnitCircle();
            localPos = Vector3(disc.x, disc.y, 0) * shape.radius;
            // Particles from the rim lean out by the full angle, from the centre not at all.
            const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            // With angle 25 the spread is about 0.466: a rim point leans out 25°, a point halfway
            // out about 13°. The clamp at 89° above keeps the tangent from growing without bound.
            localDir = Vector3(disc.x * spread, disc.y * spread, 1).normalized();
        }
    }
    Particle p;
    const float speed = Draw(random, main.startSpeed);
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform().TransformPoint(localPos);
        p.velocity = transform().TransformDirection(localDir) * speed;
    } else {
        p.position = localPos;
        p.velocity = localDir * speed;
    }
    p.startLifetime = p.remainingLifetime = std::max(0.0f, Draw(random, main.startLifetime));
    p.size = Draw(random, main.startSize);
    p.color = main.startColor;
    particles_.push_back(p);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::World
               ? p.position
               : transform().TransformPoint(p.position);
}

void ParticleSystem::Report(GameObject& struck) {
    if (!collision.sendCollisionMessages) return;
    // Held as Refs because a callback in the first delivery may destroy either object; the second
    // delivery needs both to be alive and different.
    Ref<GameObject> self(&gameObject());
    Ref<GameObject> other(&struck);
    auto deliver = [this](GameObject& to, GameObject& about) {
        if (!to.activeInHierarchy()) return;
        const auto& comps = to.components();
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Behaviour* b = comps[i]->asBehaviour();
            if (b == nullptr) continue;
            engine().Guard(b, "OnParticleCollision", [&] { b->OnParticleCollision(about); });
        }
    };
    deliver(gameObject(), struck);
    if (other && self && other.get() != self.get()) deliver(*other, *self);
}

// On a hit, changes the velocity and lifetime of p and moves `to` just off the surface, so the
// rest of the step's move is dropped. Report comes last because its callbacks can reallocate
// particles_ and leave p dangling.
bool ParticleSystem::Collide(Particle& p, Vector3 from, Vector3& to) {
    const auto& query = ParticleSystems::collisionQuery;
    if (!collision.enabled || !query || (to - from).sqrMagnitude() <= 0) return false;
    ParticleHit hit;
    if (!query(from, to, collision.collidesWith, hit) || !hit.struck) return false;

    // When the query gives no normal, the direction back along the move takes its place.
    Vector3 n = hit.normal.sqrMagnitude() > 0 ? hit.normal.normalized() : (from - to).normalized();
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    Vector3 v = world ? p.velocity : transform().TransformDirection(p.velocity);
    const Vector3 into = n * Vector3::Dot(v, n);
    // With n = (0, 1, 0), v = (3, -4, 0), bounce 0.5 and dampen 0.25: into is (0, -4, 0), the
    // bounced velocity is (3, 2, 0), and dampening leaves (2.25, 1.5, 0).
    v = (v - into - into * collision.bounce) * (1 - Mathf::Clamp01(collision.dampen));
    p.velocity = world ? v : transform().InverseTransformDirection(v);
    to = hit.point + n * kSurfaceOffset;
    p.remainingLifetime -= p.startLifetime * Mathf::Clamp01(collision.lifetimeLoss);

    GameObject* struck = hit.struck.get();
    Report(*struck);
    return true;
}

void ParticleSystem::Simulate(float dt) {
    dt *= std::max(0.0f, main.simulationSpeed);
    if (dt <= 0) return;
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Vector3 gravityWorld = Vector3::down() * (kGravity * main.gravityModifier);
    // Local particles store their velocity in the object's frame, so gravity is turned into that
    // frame once per step.
    const Vector3 gravity =
        world ? gravityWorld : transform().InverseTransformDirection(gravityWorld);

    // Index loop with swap-removal: collision callbacks may emit or clear.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime > 0) {
            p.velocity += gravity * dt;
            const Vector3 next = p.position + p.velocity * dt;
            if (collision.enabled) {
                Vector3 fromWorld = world ? p.position : transform().TransformPoint(p.position);
                Vector3 toWorld = world ? next : transform().TransformPoint(next);
                if (Collide(p, fromWorld, toWorld)) {
                    if (i >= particles_.size()) break;  // cleared by a callback
                    // Fetched again by index, since p may refer to freed memory once a callback
                    // has grown the vector.
                    Particle& q = particles_[i];
                    q.position = world ? toWorld : transform().InverseTransformPoint(toWorld);
                } else {
                    p.position = next;
                }
            } else {
                p.position = next;
            }
        }
        // Checked after the move, so a particle whose lifetime was used up by a collision goes in
        // the same step. The last particle takes the freed slot, and i stays put so that it is
        // stepped next; the order of particles is not kept.
        if (i < particles_.size() && particles_[i].remainingLifetime <= 0) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        ++i;
    }

    if (playing_) {
        time_ += dt;
        if (isEmitting() && emission.enabled && emission.rateOverTime > 0) {
            // The fraction is kept between steps: rate 10 at dt 0.016 owes 0.16 per step, so the
            // seventh step reaches 1.12, emits one and carries 0.12 over.
            emissionDebt_ += emission.rateOverTime * dt;
            const int due = static_cast<int>(std::floor(emissionDebt_));
            emissionDebt_ -= static_cast<float>(due);
            Emit(due);
        }
        // A system that does not loop counts as playing until its last particle is gone.
        if (!main.loop && time_ >= main.duration && particles_.empty()) playing_ = false;
        if (main.loop && main.duration > 0 && time_ >= main.duration)
            time_ = std::fmod(time_, main.duration);
    }
}

void ParticleSystem::OnEnable() {
    engine().System<ParticleSystems>().Add(*this);
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    if (auto* systems = engine().FindSystem<ParticleSystems>()) systems->Remove(*this);
}

void ParticleSystems::Add(ParticleSystem& system) {
    for (const auto& r : systems_) {
        if (r.get() == &system) return;
    }
    systems_.emplace_back(&system);
}

void ParticleSystems::Remove(ParticleSystem& system) {
    for (auto& r : systems_) {
        if (r.get() == &system) r.Reset();
    }
    // During a step the entry is emptied but stays in place: erasing it would shift later systems
    // down, and the running loop would skip one. AfterLateUpdate erases the empty entries at the
    // end.
    if (!stepping_) std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
}

void ParticleSystems::AfterLateUpdate(float dt) {
    stepping_ = true;
    // The size is read on each pass, so a system added by a callback is still stepped in this
    // call.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        ParticleSystem* s = systems_[i].get();
        if (s == nullptr || !s->isActiveAndEnabled()) continue;
        engine_.Guard(s, "particle step", [&] { s->Simulate(dt); });
    }
    stepping_ = false;
    std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
}

}  // namespace engine
