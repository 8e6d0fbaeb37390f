#pragma once
// ParticleSystem: emission, motion and lifetime of simple particles, plus their collisions.
// The engine simulates (in game time); the windowed program draws `particles()`.
//
// Collisions: when collision is enabled, each particle's move in a step is tested with
// ParticleSystems::collisionQuery. A hit calls OnParticleCollision on the behaviours of the
// system's own object with the struck object, and on the struck object's behaviours with the
// system's object — each side hears about the other.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

// A value drawn uniformly between min and max for each new particle (a plain number sets both).
struct ParticleRange {
    float min = 0, max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a number is a fixed range
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSystemShapeType { Cone, Sphere };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;  // in the simulation space, metres per second
    float startLifetime = 1;
    float remainingLifetime = 1;
    float size = 1;
    Color color = Color::white();
};

struct ParticleHit {
    Ref<GameObject> struck;
    Vector3 point;   // world space
    Vector3 normal;  // world space, facing the particle
};

class ParticleSystem : public Behaviour {
  public:
    struct MainModule {
        float duration = 5;  // seconds of emission per cycle
        bool loop = true;
        ParticleRange startLifetime = 5;
        ParticleRange startSpeed = 5;
        ParticleRange startSize = 1;
        Color startColor = Color::white();
        float gravityModifier = 0;  // × 9.81 m/s² downwards
        int maxParticles = 1000;
        bool playOnAwake = true;
        float simulationSpeed = 1;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    } main;

    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second while playing
    } emission;

    // Where particles start and which way they fly, in the object's frame: a cone opening
    // along +Z from a disc of `radius`, or outwards from a sphere of `radius`.
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25;  // cone half-angle, degrees
        float radius = 1;
    } shape;

    struct CollisionModule {
        bool enabled = false;
        int collidesWith = -1;   // layer mask passed to the query
        float bounce = 1;        // share of the speed into the surface sent back
        float dampen = 0;        // share of the speed lost on each hit
        float lifetimeLoss = 0;  // share of the start lifetime lost on each hit
        bool sendCollisionMessages = true;
    } collision;

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear();
    // Emits now, whether or not the system plays; the particles then live out their lifetime.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    // Playing and within its duration (or looping); emission over time needs this.
    bool isEmitting() const { return playing_ && (main.loop || time_ < main.duration); }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    const std::vector<Particle>& particles() const { return particles_; }
    Vector3 WorldPosition(const Particle& p) const;

    // Advances by dt seconds of game time (ParticleSystems calls it).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void EmitOne();
    bool Collide(Particle& p, Vector3 from, Vector3& to);
    void Report(GameObject& struck);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emissionDebt_ = 0;  // fractional particles owed by rateOverTime
};

class ParticleSystems : public EngineSystem {
  public:
    // Tests a particle's move from `from` to `to` (world space) against the scene; fills `hit`
    // and returns true on a hit. Empty: particles pass through everything. The physics module
    // plugs its ray cast in here.
    using CollisionQuery =
        std::function<bool(Vector3 from, Vector3 to, int layerMask, ParticleHit& hit)>;
    static CollisionQuery collisionQuery;

    explicit ParticleSystems(Engine& engine) : engine_(engine) {}

    // After LateUpdate, so emitters have moved for the frame.
    void AfterLateUpdate(float dt) override;

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    // Enabled systems on active objects, in the order they were enabled.
    const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

  private:
    Engine& engine_;
    std::vector<Ref<ParticleSystem>> systems_;
    bool stepping_ = false;
};

}  // namespace engine
