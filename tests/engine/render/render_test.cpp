/*
 * Exercises camera choice and viewport mapping, built-in meshes, materials, the render lists and
 * particles by reading engine state back as numbers, names and list contents. The fixtures supply
 * an engine, and their helpers build a camera or a particle system in a known starting state.
 * Enabling and activating are checked at once, while destroyed objects and moving particles are
 * checked after stepping frames or seconds. Particle collisions go through a replaceable static
 * query, which one test swaps for a wall made of plain arithmetic, so no physics objects are
 * created here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class RenderTest : public EngineTest {
  protected:
    // Tags the object before the camera is added, so the component finds the tag in place. Cameras
    // come out in creation order, which the main camera test relies on.
    Camera& MakeCamera(const char* name, bool tagged) {
        GameObject& go = eng().CreateGameObject(name);
        if (tagged) go.SetTag("MainCamera");
        return go.AddComponent<Camera>();
    }
};

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOneOnAnActiveObject) {
    EXPECT_FALSE(Camera::main());
    Camera& weapon = MakeCamera("WeaponCamera", false);
    Camera& off = MakeCamera("Disabled", true);
    off.SetEnabled(false);
    Camera& hidden = MakeCamera("Inactive", true);
    hidden.gameObject().SetActive(false);
    Camera& first = MakeCamera("Main", true);
    Camera& second = MakeCamera("Spare", true);

    // Two tagged cameras created earlier are passed over, one for being disabled and one for
    // sitting on an inactive object.
    EXPECT_EQ(Camera::main().get(), &first);
    // The count takes in the untagged weapon camera plus Main and Spare; the disabled and inactive
    // ones drop out.
    EXPECT_EQ(Camera::allCamerasCount(), 3);
    EXPECT_EQ(Camera::allCameras().front().get(), &weapon);

    hidden.gameObject().SetActive(true);  // created earlier, so it comes first now
    EXPECT_EQ(Camera::main().get(), &hidden);
    hidden.gameObject().SetActive(false);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main().get(), &second);
    // The camera stays enabled here, so losing the tag alone is enough to leave no main camera.
    second.gameObject().SetTag("Untagged");
    EXPECT_FALSE(Camera::main());
    off.SetEnabled(true);
    EXPECT_EQ(Camera::main().get(), &off);
    Destroy(off.gameObject());
    // Destroy is followed by a frame before the check, so the test does not depend on removal
    // being immediate.
    StepFrames(1);
    EXPECT_FALSE(Camera::main());
}

TEST_F(RenderTest, ViewportMappingFollowsTheCamera) {
    Camera& cam = MakeCamera("Main", true);
    cam.transform().SetPosition({0, 1, 0});
    cam.transform().SetEulerAngles({0, 90, 0});  // looking along +X
    // The field of view is vertical: at depth 5, 90 degrees gives a half height of 5 * tan(45) =
    // 5, and aspect 2 makes the half width 10. From a camera at y = 1, the top edge is therefore y
    // = 6 and the right edge z = -10.
    cam.fieldOfView = 90;
    cam.aspect = 2;
    Vector3 ahead = cam.WorldToViewportPoint({5, 1, 0});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 5, 1e-4f);
    Vector3 up = cam.WorldToViewportPoint({5, 6, 0});  // 45 degrees up: the top edge
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);
    Vector3 right = cam.WorldToViewportPoint({5, 1, -10});  // right of +X is -Z
    EXPECT_NEAR(right.x, 1.0f, 1e-4f);
    // Viewport z is the signed depth along the view direction, so its sign is what tells a point
    // behind the camera from one in front.
    EXPECT_LT(cam.WorldToViewportPoint({-5, 1, 0}).z, 0) << "behind";

    Ray centre = cam.ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-5f);
    // Round trip: a point at any distance along the corner's ray must map back to that corner, so
    // the 10 is arbitrary.
    Ray corner = cam.ViewportPointToRay({1, 1, 0});
    Vector3 back = cam.WorldToViewportPoint(corner.GetPoint(10));
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 1.0f, 1e-4f);
}

TEST(MeshTest, PrimitivesAreClosedOutwardFacingAndSized) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    // Sizes are full extents in mesh space. The plane has no thickness in y and the quad none in
    // z.
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}},    {PrimitiveType::Sphere, {1, 1, 1}},
        {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
        {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
    };
    for (const Case& k : cases) {
        auto mesh = Mesh::Primitive(k.type);
        SCOPED_TRACE(mesh->name);
        // Compares pointers: asking again for the same type must return the same mesh object, not
        // an equal copy.
        EXPECT_EQ(mesh, Mesh::Primitive(k.type)) << "shared";
        EXPECT_EQ(mesh->name, PrimitiveName(k.type));
        // These are ASSERTs because the triangle loop indexes normals with vertex indices and
        // reads three indices at a time; a mismatch has to end the test before those reads.
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->triangles.size() % 3, 0u);
        ASSERT_GT(mesh->triangles.size(), 0u);
        const Vector3 size = mesh->boundsMax - mesh->boundsMin;
        EXPECT_NEAR(size.x, k.size.x, 1e-4f);
        EXPECT_NEAR(size.y, k.size.y, 1e-4f);
        EXPECT_NEAR(size.z, k.size.z, 1e-4f);
        // The two corners cancel out only when the box is centred on the origin.
        EXPECT_NEAR((mesh->boundsMax + mesh->boundsMin).magnitude(), 0, 1e-4f) << "centred";
        for (const Vector3& n : mesh->normals) EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
        for (std::size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const std::uint32_t a = mesh->triangles[t], b = mesh->triangles[t + 1],
                                c = mesh->triangles[t + 2];
            ASSERT_LT(std::max({a, b, c}), mesh->vertices.size());
            // The cross product follows the winding order, so a positive dot product with the
            // summed vertex normals means winding and normals agree. Swapping two indices of a
            // triangle would flip its sign.
            const Vector3 face = Vector3::Cross(mesh->vertices[b] - mesh->vertices[a],
                                                mesh->vertices[c] - mesh->vertices[a]);
            // The length is twice the triangle's area; near zero the direction is mostly rounding
            // error and says nothing about facing.
            if (face.magnitude() < 1e-7f) continue;  // pole slivers
            const Vector3 normal = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
            ASSERT_GT(Vector3::Dot(face, normal), 0) << "triangle " << t / 3 << " faces inwards";
        }
    }
}

TEST_F(RenderTest, CreatePrimitiveAndMaterialsSharedOrOwn) {
    GameObject& a = CreatePrimitive(PrimitiveType::Cube);
    GameObject& b = CreatePrimitive(eng(), PrimitiveType::Sphere, "Ball");
    EXPECT_EQ(a.name(), "Cube");
    EXPECT_EQ(b.name(), "Ball");
    auto ra = a.GetComponent<MeshRenderer>();
    auto rb = b.GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->mesh, Mesh::Primitive(PrimitiveType::Cube));

    auto sky = std::make_shared<Material>("Sky01", Color::blue());
    ra->SetSharedMaterial(sky);
    rb->SetSharedMaterial(sky);
    sky->color = Color::red();
    EXPECT_EQ(rb->sharedMaterial()->color, Color::red()) << "shared: one change shows on both";

    // The first material() call swaps in a private copy, so this colour change must not reach sky
    // or the sphere.
    ra->material().color = Color::green();
    EXPECT_EQ(ra->material().name, "Sky01 (Instance)");
    EXPECT_EQ(sky->color, Color::red()) << "own copy: the shared one is untouched";
    EXPECT_EQ(&ra->material(), &ra->material()) << "copied once";
    // Assigning a shared material again replaces the private copy.
    ra->SetSharedMaterial(sky);
    EXPECT_EQ(ra->sharedMaterial(), sky);

    a.transform().SetPosition({10, 0, 0});
    a.transform().SetLocalScale({2, 2, 2});
    Vector3 lo, hi;
    // A unit cube scaled by 2 reaches 1 either side of x = 10, hence 9 to 11.
    ra->WorldBounds(lo, hi);
    EXPECT_NEAR(lo.x, 9, 1e-4f);
    EXPECT_NEAR(hi.x, 11, 1e-4f);
}

TEST_F(RenderTest, RenderWorldListsWhatIsEnabledAndActive) {
    GameObject& lamp = eng().CreateGameObject("lamp");
    Light& light = lamp.AddComponent<Light>();
    light.type = LightType::Spot;
    GameObject& box = CreatePrimitive(PrimitiveType::Cube);
    RenderWorld& world = eng().System<RenderWorld>();
    EXPECT_EQ(world.lights().size(), 1u);
    EXPECT_EQ(world.renderers().size(), 1u);
    // The light leaves by its component being disabled and the box by its object being inactive;
    // both lists must shrink without a frame being stepped.
    light.SetEnabled(false);
    box.SetActive(false);
    EXPECT_TRUE(world.lights().empty());
    EXPECT_TRUE(world.renderers().empty());
    box.SetActive(true);
    EXPECT_EQ(world.renderers().size(), 1u);

    // 3-D texts too, and they leave when their object is removed.
    GameObject& label = eng().CreateGameObject("label");
    label.AddComponent<TextMesh>().text = "100";
    ASSERT_EQ(world.textMeshes().size(), 1u);
    EXPECT_EQ(world.textMeshes().front()->text, "100");
    label.SetActive(false);
    EXPECT_TRUE(world.textMeshes().empty());
    label.SetActive(true);
    EXPECT_EQ(world.textMeshes().size(), 1u);
    Destroy(label);
    StepFrames(1);
    EXPECT_TRUE(world.textMeshes().empty());
}

// ---------------------------------------------------------------- particles

class Flame : public Behaviour {
  public:
    // One entry per callback, repeats kept, so the length counts the collisions.
    std::vector<std::string> struck;
    void OnParticleCollision(GameObject& other) override { struck.push_back(other.name()); }
};

class ParticleTest : public EngineTest {
  protected:
    // The query is static and outlives the test, while a test's lambda captures locals by
    // reference. Putting the saved one back keeps later tests from calling into dead variables.
    ~ParticleTest() override { ParticleSystems::collisionQuery = savedQuery_; }
    ParticleSystems::CollisionQuery savedQuery_ = ParticleSystems::collisionQuery;

    // Returns a stopped system with emission off, so particles appear only when a test calls Emit
    // or turns emission on. Unless changed, they live 0.5 s and move at 2 units per second.
    ParticleSystem& MakeSystem(const char* name = "smoke") {
        GameObject& go = eng().CreateGameObject(name);
        ParticleSystem& ps = go.AddComponent<ParticleSystem>();
        EXPECT_TRUE(ps.isPlaying()) << "plays on awake by default";
        ps.Stop();
        ps.main.startLifetime = 0.5f;
        ps.main.startSpeed = 2;
        ps.shape.enabled = false;  // straight along +Z from the origin
        ps.emission.enabled = false;
        return ps;
    }
};

TEST_F(ParticleTest, EmittedParticlesMoveFallAndDieAfterTheirLifetime) {
    ParticleSystem& ps = MakeSystem();
    ps.main.gravityModifier = 1;
    ps.main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps.transform().SetPosition({0, 10, 0});
    ps.Emit(5);
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_FALSE(ps.isPlaying()) << "emitting does not start the system";
    StepSeconds(0.25);
    ASSERT_EQ(ps.particleCount(), 5);
    const Particle& p = ps.particles()[0];
    // 2 units per second for 0.25 s is 0.5; the tolerance leaves room for whole simulation steps.
    EXPECT_NEAR(p.position.z, 0.5f, 0.02f);
    EXPECT_LT(p.position.y, 10 - 0.25f) << "gravity pulls it down";
    EXPECT_NEAR(ps.WorldPosition(p).z, 0.5f, 0.02f);
    // The age is now 0.47 s, just under the 0.5 s lifetime; the next 0.05 s takes it past.
    StepSeconds(0.22);
    EXPECT_EQ(ps.particleCount(), 5);
    StepSeconds(0.05);
    EXPECT_EQ(ps.particleCount(), 0);

    ps.main.maxParticles = 3;
    // Emit is capped by maxParticles: 3 of the 10 requested appear.
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 3);
}

TEST_F(ParticleTest, EmissionRateDurationAndStop) {
    ParticleSystem& ps = MakeSystem();
    ps.emission.enabled = true;
    ps.emission.rateOverTime = 30;
    // Longer than the whole run, so none dies and the count equals what was emitted: 30 per second
    // gives 15 after 0.5 s and stays at 30 once the 1 s duration is over.
    ps.main.startLifetime = 10;
    ps.main.loop = false;
    ps.main.duration = 1;
    ps.Play();
    EXPECT_TRUE(ps.isPlaying() && ps.isEmitting());
    StepSeconds(0.5);
    EXPECT_NEAR(ps.particleCount(), 15, 1);
    StepSeconds(1.0);
    EXPECT_NEAR(ps.particleCount(), 30, 1) << "a one-off system emits for its duration only";
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "still playing while its particles live";

    ps.emission.enabled = false;
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    // Stopped means neither playing nor holding live particles, so after a plain Stop both
    // isPlaying and isStopped are false.
    EXPECT_FALSE(ps.isStopped()) << "stopping keeps the particles flying";
    ps.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps.isStopped());

    ps.main.loop = true;
    ps.main.startLifetime = 0.2f;
    ps.emission.enabled = true;
    ps.Play();
    StepSeconds(3.0);
    EXPECT_TRUE(ps.isEmitting());
    // 30 per second times 0.2 s is 6 alive at once, long after the first ones have died.
    EXPECT_NEAR(ps.particleCount(), 6, 1) << "steady state: rate × lifetime";
    ps.gameObject().SetActive(false);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleTest, CollisionsFromTheQueryReachBothObjects) {
    GameObject& wall = eng().CreateGameObject("wall");
    Flame& wallSide = wall.AddComponent<Flame>();
    int queries = 0;
    // Stands in for the physics query: given one step's path, it returns false for no hit, or
    // fills in the hit and returns true.
    ParticleSystems::collisionQuery = [&](Vector3 from, Vector3 to, int mask, ParticleHit& hit) {
        ++queries;
        EXPECT_EQ(mask, 1 << 8);
        if (to.z < 1.0f) return false;  // a wall at z = 1, facing -Z
        // Fraction of the path at which z reaches 1: going from 0.9 to 1.1 gives 0.1 / 0.2 = 0.5,
        // the midpoint.
        const float t = (1.0f - from.z) / (to.z - from.z);
        hit.struck = Ref<GameObject>(&wall);
        hit.point = from + (to - from) * t;
        hit.normal = Vector3::back();
        return true;
    };
    ParticleSystem& ps = MakeSystem("flames");
    Flame& flameSide = ps.gameObject().AddComponent<Flame>();
    ps.collision.enabled = true;
    ps.collision.collidesWith = 1 << 8;
    ps.collision.lifetimeLoss = 1;  // flames die on the wall
    // Far longer than the 0.55 s simulated, so the particles' disappearance must come from the
    // collision and not from age.
    ps.main.startLifetime = 2;
    ps.Emit(3);
    // At 2 units per second they are at z = 0.9, short of the wall; another 0.1 s would take them
    // to 1.1.
    StepSeconds(0.45);
    EXPECT_EQ(ps.particleCount(), 3);
    StepSeconds(0.1);
    EXPECT_EQ(ps.particleCount(), 0);
    // Each of the three particles reports once to both sides, and each side is given the other
    // object.
    EXPECT_EQ(flameSide.struck, std::vector<std::string>(3, "wall"));
    EXPECT_EQ(wallSide.struck, std::vector<std::string>(3, "flames"));
    EXPECT_GT(queries, 3);

    // Bouncing instead: the particle turns back off the wall and lives on.
    ps.collision.lifetimeLoss = 0;
    ps.collision.bounce = 1;
    ps.Emit(1);
    // The wall is reached after about 0.5 s, leaving about 0.1 s of flight back.
    StepSeconds(0.6);
    ASSERT_EQ(ps.particleCount(), 1);
    EXPECT_LT(ps.particles()[0].velocity.z, 0);
    EXPECT_LT(ps.particles()[0].position.z, 1.0f);

    ps.collision.enabled = false;  // no collision step: flies through
    // Removes the bounced particle so that particles()[0] below is the new one; the recorded names
    // are cleared too, so an empty list proves no new collision.
    ps.Clear();
    flameSide.struck.clear();
    ps.Emit(1);
    StepSeconds(1.0);
    EXPECT_TRUE(flameSide.struck.empty());
    EXPECT_GT(ps.particles()[0].position.z, 1.5f);
}

}  // namespace
