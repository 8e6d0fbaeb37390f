// Particles collide with physics colliders by default.

#include <gtest/gtest.h>

#include "engine/physics/colliders.h"
#include "engine/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Keeps the other object's name for each particle hit, in the order the callbacks arrive, so one
// recorder type can serve on both the emitter and the wall.
class StruckRecorder : public Behaviour {
  public:
    std::vector<std::string> struck;
    void OnParticleCollision(GameObject& other) override { struck.push_back(other.name()); }
};

class ParticlePhysicsTest : public testing_support::EngineTest {};

TEST_F(ParticlePhysicsTest, ParticlesFlyingIntoAWallReportItOnBothSides) {
    auto& wall = eng().CreateGameObject("Wall");
    wall.transform().SetPosition({0, 0, 3});
    wall.AddComponent<BoxCollider>().size = {6, 6, 0.5f};
    auto& wallEars = wall.AddComponent<StruckRecorder>();

    auto& emitter = eng().CreateGameObject("Flames");
    auto& ps = emitter.AddComponent<ParticleSystem>();
    ps.shape.enabled = false;  // straight along +Z
    ps.main.startSpeed = 10;
    ps.main.startLifetime = 2;
    ps.emission.enabled = false;
    ps.collision.enabled = true;
    auto& emitterEars = emitter.AddComponent<StruckRecorder>();
    // The only particle, since emission is off. The wall's near face is at z = 3 - 0.25 = 2.75,
    // which a speed of 10 reaches in about 0.28 s, inside both the 2 s lifetime and the 1 s
    // stepped.
    ps.Emit(1);
    StepSeconds(1);

    // Stops the test here if nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(emitterEars.struck.empty());
    EXPECT_EQ(emitterEars.struck.front(), "Wall");
    ASSERT_FALSE(wallEars.struck.empty());
    EXPECT_EQ(wallEars.struck.front(), "Flames");
}

}  // namespace
