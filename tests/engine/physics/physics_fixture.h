/*
 * Builds small physics scenes and records what their objects are told. Tests place objects through
 * the fixture's builders, attach a ContactLog to those they want to listen on, step frames, then
 * read the log. A box stays static until Body gives it a Rigidbody. Trigger entries carry the
 * log's own step count, so tests can check order and timing as well as totals.
 */
#pragma once
// Physics tests: one physics step per frame, and small builders for static and moving things.

#include <string>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace physics_testing {

using namespace engine;

// Records every physics callback its object receives.
class ContactLog : public Behaviour {
  public:
    struct Entry {
        std::string kind;
        // A copy of the name, so an entry can still be checked after the other object is
        // destroyed.
        std::string other;
        int step = 0;
    };
    std::vector<Entry> entries;
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> hits;
    int step = 0;

    // Counts from when this log starts receiving updates, so step numbers from two logs match only
    // if both started together.
    void FixedUpdate() override { ++step; }
    void OnTriggerEnter(Collider& other) override {
        entries.push_back({"enter", other.name(), step});
    }
    void OnTriggerStay(Collider& other) override {
        entries.push_back({"stay", other.name(), step});
    }
    void OnTriggerExit(Collider& other) override {
        entries.push_back({"exit", other.name(), step});
    }
    void OnCollisionEnter(const Collision& c) override { collisions.push_back(c); }
    void OnControllerColliderHit(const ControllerColliderHit& h) override { hits.push_back(h); }

    int Count(const std::string& kind) const {
        int n = 0;
        for (const Entry& e : entries) n += e.kind == kind ? 1 : 0;
        return n;
    }
};

class PhysicsTest : public testing_support::EngineTest {
  protected:
    // Tests turn speeds into distances with this: 5 m/s moves 0.1 m per frame.
    PhysicsTest() { frameTime = 0.02f; }  // exactly one physics step per frame

    GameObject& Object(const std::string& name, Vector3 position, Transform* parent = nullptr) {
        GameObject& go = eng().CreateGameObject(name, parent);
        go.transform().SetPosition(position);
        return go;
    }
    GameObject& Box(const std::string& name, Vector3 position, Vector3 size, bool trigger = false,
                    int layer = kLayerDefault) {
        GameObject& go = Object(name, position);
        go.SetLayer(layer);
        go.AddComponent<BoxCollider>(size).isTrigger = trigger;
        return go;
    }
    // A floor whose top is at y = 0.
    GameObject& Floor(float halfSize = 20) {
        // Centred half its height of 1 below zero; the default reaches from -20 to 20 in x and z.
        return Box("floor", {0, -0.5f, 0}, {halfSize * 2, 1, halfSize * 2});
    }
    // Adds a new Rigidbody on each call, so call it once per object; the returned reference allows
    // further setup such as isKinematic.
    Rigidbody& Body(GameObject& go, bool gravity = true, float mass = 1) {
        auto& rb = go.AddComponent<Rigidbody>();
        rb.useGravity = gravity;
        rb.mass = mass;
        return rb;
    }
    PhysicsWorld& world() { return eng().System<PhysicsWorld>(); }
};

}  // namespace physics_testing
