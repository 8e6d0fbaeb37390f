// Shots, projectiles and explosions: what they hit, hurt, push and leave behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/player/effects.h"
#include "game/player/explosions.h"
#include "game/player/projectiles.h"
#include "game/player/ray_firer.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

// Takes "Damage" and "hitvector" like any receiver and remembers them.
class DamageProbe : public Behaviour {
  public:
    // Kept as lists rather than sums, so a test can tell three hits of 150 from one of 450, and an
    // absent message from one carrying zero.
    std::vector<float> damages;
    std::vector<Vector3> hitvectors;
    float total() const {
        float sum = 0;
        for (float d : damages) sum += d;
        return sum;
    }
    void Damage(float amount) { damages.push_back(amount); }
    void hitvector(Vector3 point) { hitvectors.push_back(point); }
    MESSAGE_TABLE(DamageProbe, Behaviour, Receiver("Damage", &DamageProbe::Damage),
                  Receiver("hitvector", &DamageProbe::hitvector))
};

// A template that builds an empty object with the given name.
Prefab Marker(const std::string& name) {
    // The name is captured by copy because the template runs after Marker has returned, when a
    // reference to the parameter would dangle.
    return Prefab(name, [name](Engine& e) -> GameObject& { return e.CreateGameObject(name); });
}

// An object can be marked for destruction and still be listed, so those are skipped along with
// null slots. A test can therefore count right after calling Destroy.
std::vector<GameObject*> ObjectsNamed(Engine& e, const std::string& name) {
    std::vector<GameObject*> found;
    for (GameObject* go : e.allObjects()) {
        if (go != nullptr && go->name() == name && !go->isDestroying()) found.push_back(go);
    }
    return found;
}

// A substring match over every stored line, so a test names only the part of the message it relies
// on.
bool Logged(const std::string& fragment) {
    for (const auto& line : Log::Lines()) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

class ShotsTest : public testing_support::EngineTest {
  protected:
    // A box under a parent holding a probe, so messages must travel upwards to be heard.
    GameObject& Target(const std::string& name, Vector3 at, std::string tag = "Untagged",
                       Vector3 size = {2, 2, 0.5f}) {
        // The root takes the position and the box sits at its centre, so with the default depth of
        // 0.5 the near face lies 0.25 in front: a target at z 4 is struck at z 3.75.
        auto& root = eng().CreateGameObject(name + " root");
        root.transform().SetPosition(at);
        probes.push_back(&root.AddComponent<DamageProbe>());
        auto& box = eng().CreateGameObject(name, &root.transform());
        box.SetTag(std::move(tag));
        box.AddComponent<BoxCollider>().size = size;
        return box;
    }
    // Only for boxes made by Target, whose parent carries the probe; the parent is dereferenced
    // without a check.
    DamageProbe& ProbeOf(GameObject& box) {
        return *box.transform().parent()->gameObject().GetComponent<DamageProbe>();
    }

    raycastfire& Firer() {
        auto& go = eng().CreateGameObject("rayfirer");
        // Each impact field gets its own marker name, so the name of the object left behind tells
        // which field the firer used.
        auto& firer = go.AddComponent<raycastfire>();
        firer.impactnormal = Marker("impactnormal");
        firer.impactconcrete = Marker("impactconcrete");
        firer.impactwood = Marker("impactwood");
        firer.impactblood = Marker("impactblood");
        firer.impactwater = Marker("impactwater");
        firer.impactmetal = Marker("impactmetal");
        firer.impactglass = Marker("impactglass");
        firer.impactmelee = Marker("impactmelee");
        firer.impactnodecal = Marker("impactnodecal");
        return firer;
    }

    std::vector<DamageProbe*> probes;
};

TEST_F(ShotsTest, RayHitsTheNearestThingTheMaskAllowsPushesItAndSendsDamageUpwards) {
    auto& screen = Target("screen", {0, 0, 3});
    screen.SetLayer(9);
    auto& crateBox = Target("crate", {0, 0, 6});
    auto& body = crateBox.transform().parent()->gameObject().AddComponent<Rigidbody>();
    body.useGravity = false;
    auto& firer = Firer();
    // Clearing bit 9 makes the ray pass the screen's layer, so the crate behind it is struck
    // although the screen is nearer.
    firer.mask = ~(1 << 9);
    // No frame has run since the boxes were placed, so physics is told of their positions before a
    // ray is cast.
    Physics::SyncTransforms();

    firer.fire();
    EXPECT_TRUE(ProbeOf(screen).damages.empty());
    ASSERT_EQ(ProbeOf(crateBox).damages, std::vector<float>{50});
    StepFrames(2);
    EXPECT_GT(body.velocity().z, 1.0f);  // pushed along the shot

    firer.mask = ~0;
    firer.damage = 20;
    firer.fire();
    EXPECT_EQ(ProbeOf(screen).damages, std::vector<float>{20});

    // The screen's near face is at 2.75, so a range of 2 falls short and its count stays at one.
    firer.range = 2;  // the screen is out of reach now
    firer.fire();
    EXPECT_EQ(ProbeOf(screen).damages.size(), 1u);
}

TEST_F(ShotsTest, ImpactIsChosenByTheStruckTag) {
    struct Case {
        const char* tag;
        const char* impact;  // nullptr: nothing is left
        bool parented;
    };
    // Hard surfaces and water keep the impact as a child of the struck box, blood is left free in
    // the world, and the Player row takes damage without any object being left.
    const Case cases[] = {
        {"Untagged", "impactnormal", true}, {"concrete", "impactconcrete", true},
        {"nodecal", "impactnodecal", true}, {"metal", "impactmetal", true},
        {"wood", "impactwood", true},       {"water", "impactwater", true},
        {"glass", "impactglass", true},     {"flesh", "impactblood", false},
        {"Player", nullptr, false},
    };
    auto& firer = Firer();
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Targets stand in lanes 10 units apart and are 2 wide, so a shot along z can meet only
        // the box of its own row.
        x += 10;
        auto& wall = Target(c.tag, {x, 0, 4}, c.tag);
        firer.transform().SetPosition({x, 0, 0});
        Physics::SyncTransforms();
        firer.firebullet();
        EXPECT_EQ(ProbeOf(wall).damages.size(), 1u);
        const bool flesh = std::string(c.tag) == "flesh";
        EXPECT_EQ(ProbeOf(wall).hitvectors.size(), flesh ? 1u : 0u);
        if (flesh) {
            EXPECT_NEAR(ProbeOf(wall).hitvectors[0].z, 3.75f, 1e-3f);
        }
        if (c.impact == nullptr) continue;
        auto placed = ObjectsNamed(eng(), c.impact);
        ASSERT_EQ(placed.size(), 1u);
        Transform& impact = placed[0]->transform();
        EXPECT_EQ(impact.parent() == &wall.transform(), c.parented);
        EXPECT_NEAR(Vector3::Distance(impact.position(), {x, 0, 3.75f}), 0, 1e-3f);
        EXPECT_GT(Vector3::Dot(impact.up(), {0, 0, -1}), 0.999f);  // up along the surface normal
    }
    EXPECT_TRUE(ObjectsNamed(eng(), "impactmelee").empty());
}

TEST_F(ShotsTest, SeveralProjectilesSpreadWithInaccuracyAndFlyStraightWithout) {
    // With a half width of 10 the wall catches every shot: the spread is at most 0.2 per unit of
    // distance on each axis, so 0.2 x 9.75 = 1.95 at the near face.
    auto& wall = Target("wall", {0, 0, 10}, "Untagged", {20, 20, 0.5f});
    auto& firer = Firer();
    firer.projectilecount = 12;
    firer.inaccuracy = 0.2f;
    Physics::SyncTransforms();
    firer.fire();
    EXPECT_EQ(ProbeOf(wall).damages.size(), 12u);
    auto spread = ObjectsNamed(eng(), "impactnormal");
    ASSERT_EQ(spread.size(), 12u);
    float widest = 0;
    for (GameObject* impact : spread) {
        Vector3 p = impact->transform().position();
        EXPECT_LE(std::abs(p.x), 0.2f * 9.75f + 1e-3f);
        EXPECT_LE(std::abs(p.y), 0.2f * 9.75f + 1e-3f);
        widest = std::max({widest, std::abs(p.x), std::abs(p.y)});
    }
    // The limits above would also hold for twelve shots on one spot, so at least one must lie
    // clearly off centre.
    EXPECT_GT(widest, 0.3f);

    for (GameObject* impact : spread) Destroy(*impact);
    StepFrames(1);
    firer.inaccuracy = 0;
    firer.projectilecount = 3;
    firer.fire();
    auto straight = ObjectsNamed(eng(), "impactnormal");
    ASSERT_EQ(straight.size(), 3u);
    for (GameObject* impact : straight) {
        EXPECT_NEAR(Vector3::Distance(impact->transform().position(), {0, 0, 9.75f}), 0, 1e-3f);
    }
}

TEST_F(ShotsTest, MeleeStrikesWithinThreeUnitsAfterItsDelayAndOnlyWhenIdle) {
    auto& near = Target("near", {0, 0, 2.5f}, "flesh");
    auto& firer = Firer();
    // Neither value may matter: the strike deals 50 at a distance of 2.25, which the firer's own
    // range of 0.1 would not reach.
    firer.damage = 999;  // the strike has its own numbers
    firer.range = 0.1f;
    Physics::SyncTransforms();

    auto& knife = eng().CreateGameObject("knife");
    auto& anim = knife.AddComponent<Animation>();
    meleeWeapon* wired = nullptr;
    {
        Engine::BuildScope wire(eng());  // fields first, then Awake finds the firer
        wired = &knife.AddComponent<meleeWeapon>();
        wired->rayfirer = &firer.gameObject();
        wired->attackAnims = {std::make_shared<AnimationClip>("stab", 0.5f, WrapMode::Once)};
        wired->myAudioSource = knife.AddComponent<AudioSource>();
        wired->myAudioSource->playOnAwake = false;
        wired->attackSound = AudioClipBank::Shared().Clip("swing");
    }
    meleeWeapon& weapon = *wired;
    ASSERT_TRUE(weapon.weaponfirer);

    knife.SendMessage("melee", {}, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(anim.IsPlaying("stab"));
    EXPECT_TRUE(weapon.myAudioSource->isPlaying());
    knife.SendMessage("melee");  // still swinging: ignored
    StepSeconds(0.1);
    EXPECT_TRUE(ProbeOf(near).damages.empty());
    // The strike lands between 0.1 and 0.3 seconds after the call. A single entry in the list also
    // shows that the second message started no swing of its own.
    StepSeconds(0.2);
    EXPECT_EQ(ProbeOf(near).damages, std::vector<float>{50});
    EXPECT_TRUE(ProbeOf(near).hitvectors.empty());  // melee blood sends no hit vector
    ASSERT_EQ(ObjectsNamed(eng(), "impactblood").size(), 1u);
    EXPECT_EQ(ObjectsNamed(eng(), "impactblood")[0]->transform().parent(), nullptr);

    // The near face moves to 3.25, past the reach of 3.
    near.transform().parent()->SetPosition({0, 0, 3.5f});  // beyond reach
    Physics::SyncTransforms();
    // Lets the 0.5 second stab run out; melee called during it would be ignored, and the miss
    // would prove nothing about reach.
    StepSeconds(0.5);
    weapon.melee();
    StepSeconds(0.3);
    EXPECT_EQ(ProbeOf(near).damages.size(), 1u);
}

TEST_F(ShotsTest, ThrowerSpendsAGrenadeAndLaunchesItAfterTheEjectDelay) {
    auto& player = eng().CreateGameObject("playerController");
    // The thrower is given no reference to the pouch and has to find it through the player object.
    auto& pouch = player.AddComponent<GrenadeInventory>();
    pouch.grenade = 1;
    auto& hand = eng().CreateGameObject("hand");
    hand.transform().SetPosition({0, 5, 0});
    auto& anim = hand.AddComponent<Animation>();
    anim.AddClip(std::make_shared<AnimationClip>("throwAnim", 0.5f, WrapMode::Once));
    auto& thrower = hand.AddComponent<throwgrenade>();
    thrower.projectile = Prefab("grenade", [](Engine& e) -> GameObject& {
        auto& g = e.CreateGameObject("thrown");
        g.AddComponent<SphereCollider>().radius = 0.1f;
        // Without gravity the launch direction stays readable in the velocity: the rise is
        // expected to be a quarter of the forward speed.
        g.AddComponent<Rigidbody>().useGravity = false;
        return g;
    });

    // The grenade is taken from the pouch within the call, while the launch follows between 0.9
    // and 1.1 seconds later.
    hand.SendMessage("throwstuff");
    EXPECT_EQ(pouch.grenade, 0);
    EXPECT_TRUE(anim.IsPlaying("throwAnim"));
    StepSeconds(0.9);
    EXPECT_TRUE(ObjectsNamed(eng(), "thrown").empty());
    StepSeconds(0.2);
    auto thrown = ObjectsNamed(eng(), "thrown");
    ASSERT_EQ(thrown.size(), 1u);
    StepFrames(2);
    auto body = thrown[0]->GetComponent<Rigidbody>();
    EXPECT_GT(body->velocity().z, 1.0f);
    EXPECT_NEAR(body->velocity().y, body->velocity().z * 0.25f, 0.05f);

    // Waits out the throw animation, so the empty pouch is the only thing left to stop the second
    // throw. The 1.2 seconds after it outlast the launch delay.
    StepSeconds(1);
    thrower.throwstuff();  // idle, but the pouch is empty
    StepSeconds(1.2);
    EXPECT_EQ(ObjectsNamed(eng(), "thrown").size(), 1u);
    EXPECT_EQ(pouch.grenade, 0);
}

TEST_F(ShotsTest, GrenadeExplodesOnlyOnItsTimerEvenWhenShot) {
    auto& g = eng().CreateGameObject("grenade");
    g.transform().SetPosition({1, 2, 3});
    auto& nade = g.AddComponent<grenade>();
    nade.explosion = Marker("boom");
    StepSeconds(1);
    // Takes the hitpoints from 50 to -30. Falling below zero must not set the grenade off: at 1.5
    // seconds nothing has happened, and by 2.1 the timer has fired.
    g.SendMessageUpwards("Damage", 80.0f);
    EXPECT_FLOAT_EQ(nade.hitpoints, -30);
    StepSeconds(0.5);
    EXPECT_TRUE(ObjectsNamed(eng(), "boom").empty());
    StepSeconds(0.6);
    auto boom = ObjectsNamed(eng(), "boom");
    ASSERT_EQ(boom.size(), 1u);
    EXPECT_EQ(boom[0]->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(ObjectsNamed(eng(), "grenade").empty());
}

TEST_F(ShotsTest, RocketExplodesOnContactAndVanishesQuietlyWhenItMisses) {
    auto& wall = eng().CreateGameObject("wall");
    wall.transform().SetPosition({0, 0, 6});
    wall.AddComponent<BoxCollider>().size = {4, 4, 4};  // deep: a rocket gains speed fast
    auto MakeRocket = [&](Vector3 at, Quaternion facing) -> GameObject& {
        auto& r = eng().CreateGameObject("rocket");
        r.transform().SetPositionAndRotation(at, facing);
        r.AddComponent<SphereCollider>().radius = 0.1f;
        r.AddComponent<Rigidbody>().useGravity = false;
        r.AddComponent<rocket>().explosion = Marker("blast");
        return r;
    };
    MakeRocket({0, 0, 0}, Quaternion::identity());
    StepSeconds(1);
    auto blast = ObjectsNamed(eng(), "blast");
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_NEAR(blast[0]->transform().position().z, 4, 2);  // where it met the wall
    EXPECT_EQ(blast[0]->transform().rotation(), Quaternion::identity());
    EXPECT_TRUE(ObjectsNamed(eng(), "rocket").empty());

    MakeRocket({0, 0, 0}, Quaternion::Euler(0, 180, 0));  // away from the wall
    // No contact ends this flight, so the rocket removes itself between 4.5 and 5.1 seconds. The
    // one blast counted at the end is still the first rocket's.
    StepSeconds(4.5);
    EXPECT_EQ(ObjectsNamed(eng(), "rocket").size(), 1u);
    StepSeconds(0.6);
    EXPECT_TRUE(ObjectsNamed(eng(), "rocket").empty());
    EXPECT_EQ(ObjectsNamed(eng(), "blast").size(), 1u);
}

// By the time it reaches these walls a rocket moves metres per physics step; the wall still
// stops it and it explodes on the near side.
TEST_F(ShotsTest, AFastRocketDoesNotPassAThinWall) {
    struct Case {
        float wallZ, mass;
    };
    // The farther wall gives the rocket more time to gain speed, and a tenth of the mass gives it
    // ten times the acceleration for the same force.
    const Case cases[] = {{20, 1}, {60, 1}, {60, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallZ);
        auto& wall = eng().CreateGameObject("wall");
        wall.transform().SetPosition({0, 0, c.wallZ});
        wall.AddComponent<BoxCollider>().size = {4, 4, 0.5f};
        auto& r = eng().CreateGameObject("rocket");
        r.AddComponent<SphereCollider>().radius = 0.1f;
        auto& body = r.AddComponent<Rigidbody>();
        body.useGravity = false;
        body.mass = c.mass;
        auto& nose = r.AddComponent<rocket>();
        nose.explosion = Marker("blast");
        nose.speed = 400;
        StepSeconds(3);
        auto blast = ObjectsNamed(eng(), "blast");
        ASSERT_EQ(blast.size(), 1u);
        // The blast must lie short of the wall's centre but within 2 units of it, so a rocket that
        // passed through or burst early fails here.
        EXPECT_LT(blast[0]->transform().position().z, c.wallZ);
        EXPECT_GT(blast[0]->transform().position().z, c.wallZ - 2);
        // A wall left at 20 would stop the next rocket before it got to 60, and an old blast would
        // spoil the count of one, so both go before the next row.
        Destroy(*blast[0]);
        Destroy(wall);
        StepFrames(1);
    }
}

TEST_F(ShotsTest, ArrowHurtsWhatItStrikesAndStaysStuckInIt) {
    auto& target = Target("target", {0, 0, 4});
    auto& a = eng().CreateGameObject("arrow");
    a.AddComponent<BoxCollider>().size = {0.05f, 0.05f, 0.5f};
    a.AddComponent<Rigidbody>().useGravity = false;
    auto& shaft = a.AddComponent<arrow>();
    StepSeconds(1);
    EXPECT_TRUE(shaft.isStuck());
    EXPECT_EQ(ProbeOf(target).damages, std::vector<float>{50});
    EXPECT_EQ(a.transform().parent(), &target.transform());
    // With its body gone, physics can no longer move the arrow and it depends on its new parent
    // alone, so the position half a second later must be identical.
    EXPECT_FALSE(a.GetComponent<Rigidbody>());
    const Vector3 stuckAt = a.transform().position();
    StepSeconds(0.5);
    EXPECT_EQ(a.transform().position(), stuckAt);
}

class ExplosionTest : public ShotsTest {
  protected:
    GameObject& Explosion(Vector3 at) {
        auto& go = eng().CreateGameObject("explosion");
        go.transform().SetPosition(at);
        // Holds back Awake until the fields are set; the scope ends with the function. The blast
        // itself happens in a later frame, so a caller can still change its fields before
        // stepping.
        Engine::BuildScope wire(eng());
        auto& blast = go.AddComponent<explosionForce>();
        blast.myaudio = go.AddComponent<AudioSource>();
        blast.myaudio->playOnAwake = false;
        blast.explodeSounds = AudioClipBank::Shared().Variants("explosion");
        return go;
    }
};

TEST_F(ExplosionTest, HurtsEveryColliderInTheRadiusOnceAndPushesBodies) {
    // A robot of three colliders, the player, a loose crate and a far wall.
    auto& robot = eng().CreateGameObject("robot");
    robot.transform().SetPosition({2, 0, 0});
    auto& robotProbe = robot.AddComponent<DamageProbe>();
    // Three colliders under one probe: each is hurt by itself, so the robot takes 3 x 150 = 450
    // where a single collider takes 150.
    for (float y : {0.0f, 1.0f, 2.0f}) {
        auto& part = eng().CreateGameObject("part", &robot.transform());
        part.transform().SetLocalPosition({0, y, 0});
        part.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    }
    auto& player = Target("Player", {-4, 0, 0}, "Player", {0.5f, 2, 0.5f});
    auto& crateBox = Target("crate", {0, 0, 3}, "Untagged", {0.5f, 0.5f, 0.5f});
    auto& body = crateBox.transform().parent()->gameObject().AddComponent<Rigidbody>();
    body.useGravity = false;
    // Its near face is at 7.75, outside the radius, while the player's, 3.75 away, is inside.
    auto& far = Target("far", {0, 0, 8});
    Physics::SyncTransforms();

    auto& go = Explosion({0, 0, 0});
    StepFrames(3);
    EXPECT_EQ(robotProbe.damages, (std::vector<float>{150, 150, 150}));
    EXPECT_EQ(ProbeOf(player).damages, std::vector<float>{150});
    EXPECT_EQ(ProbeOf(crateBox).damages, std::vector<float>{150});
    EXPECT_TRUE(ProbeOf(far).damages.empty());
    EXPECT_GT(body.velocity().z, 0.1f);
    EXPECT_TRUE(go.GetComponent<AudioSource>()->isPlaying());
    StepSeconds(5);
    EXPECT_TRUE(ObjectsNamed(eng(), "explosion").empty());
}

TEST_F(ExplosionTest, TurnsToItsRotationAndNeverPlaysTheSameSoundTwiceInARow) {
    auto& go = Explosion({0, 50, 0});
    auto& blast = *go.GetComponent<explosionForce>();
    blast.myrotation = {0, 90, 0};
    // A copy taken before the blast runs, since choosing a clip reorders the component's own list.
    const auto sounds = blast.explodeSounds;
    ASSERT_EQ(sounds.size(), 2u);
    StepFrames(1);
    EXPECT_NEAR(Vector3::Dot(go.transform().forward(), {1, 0, 0}), 1, 1e-4f);
    // Slot 0 is not drawn from, so with two clips the choice can only be slot 1, which is then
    // swapped to the front.
    EXPECT_EQ(blast.myaudio->clip(), sounds[1]);
    EXPECT_EQ(blast.explodeSounds[0], sounds[1]);  // the clip just played waits in slot 0

    auto& lone = Explosion({0, 60, 0});
    auto& single = *lone.GetComponent<explosionForce>();
    // A single clip is still played although it sits in slot 0, and the empty list further down is
    // logged instead of being indexed.
    single.explodeSounds.resize(1);
    auto& mute = Explosion({0, 70, 0});
    mute.GetComponent<explosionForce>()->explodeSounds.clear();
    StepFrames(1);
    EXPECT_EQ(single.myaudio->clip(), sounds[0]);
    EXPECT_TRUE(Logged("no explodeSounds"));
}

TEST_F(ShotsTest, FlameParticlesHurtWhatTheyTouchByFiveEach) {
    auto& wall = Target("wall", {0, 0, 3}, "Untagged", {6, 6, 0.5f});
    auto& emitter = eng().CreateGameObject("flames");
    auto& ps = emitter.AddComponent<ParticleSystem>();
    // With the shape off the particles leave straight along the emitter's forward axis, and with
    // emission off only the four from Emit exist.
    ps.shape.enabled = false;
    ps.main.startSpeed = 10;
    ps.main.startLifetime = 2;
    ps.emission.enabled = false;
    ps.collision.enabled = true;
    // A particle loses its whole life at the first contact, so it cannot bounce and hurt twice. At
    // speed 10 the near face at 2.75 is reached in about 0.28 seconds, well inside the lifetime of
    // 2.
    ps.collision.lifetimeLoss = 1;
    emitter.AddComponent<flamedamage>();
    ps.Emit(4);
    StepSeconds(1);
    EXPECT_EQ(ProbeOf(wall).damages, (std::vector<float>{5, 5, 5, 5}));
}

TEST_F(ShotsTest, DamageVolumeHurtsPerSecondOnlyWhileSwitchedOn) {
    auto& volume = eng().CreateGameObject("saw");
    auto& box = volume.AddComponent<BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    auto& sparks = eng().CreateGameObject("sparks", &volume.transform());
    auto& spark = sparks.AddComponent<ParticleSystem>();
    auto& blood = eng().CreateGameObject("blood", &volume.transform());
    auto& bleed = blood.AddComponent<ParticleSystem>();
    auto& saw = volume.AddComponent<triggerdamage>();
    saw.damage = 30;
    saw.particles = &sparks;
    saw.bloodparticles = &blood;
    saw.myAudioSource = volume.AddComponent<AudioSource>();
    saw.impactsound = AudioClipBank::Shared().Clip("impact_metal");

    auto& victim = Target("victim", {0, 0, 0}, "flesh", {0.5f, 0.5f, 0.5f});
    // Trigger contacts need a rigid body on one side; a kinematic one supplies it without letting
    // the victim fall out of the volume.
    victim.transform().parent()->gameObject().AddComponent<Rigidbody>().isKinematic = true;
    // The victim already overlaps the volume during this second, so the zero total comes from
    // setOn being off and not from distance.
    StepSeconds(1);
    EXPECT_EQ(ProbeOf(victim).total(), 0);
    EXPECT_FALSE(spark.emission.enabled);
    EXPECT_FALSE(saw.myAudioSource->isPlaying());

    saw.setOn = true;
    StepSeconds(2);
    EXPECT_NEAR(ProbeOf(victim).total(), 60, 2);
    EXPECT_TRUE(bleed.emission.enabled && bleed.isPlaying());
    EXPECT_FLOAT_EQ(bleed.emission.rateOverTime, 10);
    EXPECT_FALSE(spark.emission.enabled);  // flesh bleeds, it does not spark
    EXPECT_TRUE(saw.myAudioSource->isPlaying() && saw.myAudioSource->loop);

    victim.transform().parent()->SetPosition({10, 0, 0});  // leaves the volume
    StepSeconds(0.5);
    EXPECT_FALSE(bleed.emission.enabled);
    const float before = ProbeOf(victim).total();
    StepSeconds(0.5);
    EXPECT_EQ(ProbeOf(victim).total(), before);
}

TEST_F(ShotsTest, MuzzleFlashGoesOutAfterATenthOfARealSecondEvenWhilePaused) {
    auto& flash = eng().CreateGameObject("flash");
    // Inactive until the test is ready, so the flash starts counting at SetActive(true), with the
    // time scale already 0.
    flash.SetActive(false);
    flash.AddComponent<MuzzleFlash>();
    Time::SetTimeScale(0);
    flash.SetActive(true);
    // At 0.05 seconds the flash is still lit and at 0.15 it is out, with game time standing still
    // throughout.
    StepSeconds(0.05);
    EXPECT_TRUE(flash.activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(flash.activeSelf());
    Time::SetTimeScale(1);
}

TEST_F(ShotsTest, CaseMovesToTheShiftedLayerOnlyWhenThatIsALayer) {
    struct Case {
        int mask, layer;
    };
    // The layer is 1 shifted by the low five bits of the mask: 3 gives 8, 36 is 32 + 4 and so
    // gives 16, 512 leaves 0 and gives 1. 5 would give 32, past the last layer 31, hence -1.
    for (const Case c :
         {Case{0, 1}, Case{3, 8}, Case{4, 16}, Case{36, 16}, Case{5, -1}, Case{512, 1}}) {
        EXPECT_EQ(shell::LayerAfterContact(c.mask), c.layer) << c.mask;
    }

    auto& floor = eng().CreateGameObject("floor");
    // The floor's top is at height 0, so the case falls about half a unit and lands well within
    // the first second.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {10, 1, 10};
    auto& c = eng().CreateGameObject("case");
    c.transform().SetPosition({0, 0.5f, 0});
    c.AddComponent<BoxCollider>().size = {0.05f, 0.05f, 0.1f};
    c.AddComponent<Rigidbody>();
    auto& shellCase = c.AddComponent<shell>();
    shellCase.desiredmask = 3;
    shellCase.myAudioSource = c.AddComponent<AudioSource>();
    shellCase.myAudioSource->playOnAwake = false;
    shellCase.shellsounds = AudioClipBank::Shared().Variants("shell");
    StepSeconds(1);
    EXPECT_EQ(c.layer(), 8);
    EXPECT_TRUE(shellCase.myAudioSource->clip() != nullptr);
    StepSeconds(1.1);
    EXPECT_TRUE(ObjectsNamed(eng(), "case").empty());
}

TEST_F(ShotsTest, EnemyBulletFacesThePlayerLogsTheTriggerItEntersAndVanishes) {
    auto& player = eng().CreateGameObject("hero");
    player.SetTag("Player");
    // The player is on +x and the sensor on +z from the bullet, so facing and trigger entry are
    // checked apart from each other.
    player.transform().SetPosition({10, 0, 0});
    auto& sensor = eng().CreateGameObject("sensor");
    sensor.transform().SetPosition({0, 0, 3});
    auto& zone = sensor.AddComponent<BoxCollider>();
    zone.size = {4, 4, 1};
    zone.isTrigger = true;

    auto& bullet = eng().CreateGameObject("tracer");
    bullet.AddComponent<SphereCollider>().radius = 0.05f;
    bullet.AddComponent<Rigidbody>().useGravity = false;
    bullet.AddComponent<BulletScript>();
    StepFrames(1);
    EXPECT_NEAR(Vector3::Dot(bullet.transform().forward(), {1, 0, 0}), 1, 1e-3f);
    StepSeconds(1.5);
    EXPECT_TRUE(Logged("sensor tracer"));
    EXPECT_TRUE(ObjectsNamed(eng(), "tracer").empty());
}

TEST_F(ShotsTest, MissingTemplatesAndPartsAreLoggedAndSkipped) {
    auto& wall = Target("wall", {0, 0, 4});
    auto& firer = eng().CreateGameObject("bare").AddComponent<raycastfire>();
    Physics::SyncTransforms();
    firer.fire();
    EXPECT_EQ(ProbeOf(wall).damages.size(), 1u);  // the hit counts; only the decal is skipped
    EXPECT_TRUE(Logged("impactnormal is not set"));

    auto& hand = eng().CreateGameObject("hand").AddComponent<throwgrenade>();
    hand.throwstuff();  // no player object, no inventory
    EXPECT_TRUE(Logged("inventory is not set"));

    auto& g = eng().CreateGameObject("dud").AddComponent<grenade>();
    // Even without an explosion to place, the grenade still removes itself once the shortened wait
    // is over.
    g.waitTime = 0.1f;
    StepSeconds(0.3);
    EXPECT_TRUE(Logged("explosion is not set"));
    EXPECT_TRUE(ObjectsNamed(eng(), "dud").empty());
}

// ---- marks on surfaces ----

class MarksTest : public ShotsTest {
  protected:
    MarksTest() {
        // The ring exists before any shot. A firer is handed it explicitly, while ScorchMark in
        // the blast test is given no reference and has to find it.
        marks = &eng().CreateGameObject(ImpactMarks::kObjectName).AddComponent<ImpactMarks>();
    }
    raycastfire& MarkingFirer() {
        raycastfire& firer = Firer();
        firer.marks = *marks;
        return firer;
    }
    // The live disc nearest to a point; null when none is within 5 cm of it.
    GameObject* MarkAt(Vector3 point) const {
        // Free discs stay in the ring but are inactive, so they are passed over. The first match
        // is returned; marks looked up here are at least 10 cm apart, which keeps a second one out
        // of the 5 cm radius.
        for (int i = 0; i < ImpactMarks::kCapacity; ++i) {
            GameObject* disc = marks->disc(i);
            if (disc != nullptr && disc->activeSelf() &&
                Vector3::Distance(disc->transform().position(), point) < 0.05f)
                return disc;
        }
        return nullptr;
    }
    ImpactMarks* marks = nullptr;
};

TEST_F(MarksTest, ABulletLeavesAHoleOnHardSurfacesFacingOutJustOffTheSurface) {
    struct Case {
        const char* tag;
        bool hole;
    } cases[] = {{"Untagged", true}, {"concrete", true}, {"metal", true},  {"wood", true},
                 {"glass", true},    {"nodecal", false}, {"water", false}, {"flesh", false}};
    auto& firer = MarkingFirer();
    float x = 0;
    int expected = 0;
    std::vector<Quaternion> turns;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        x += 10;
        Target(c.tag, {x, 0, 4}, c.tag);  // its face towards the firer at z 3.75
        firer.transform().SetPosition({x, 0, 0});
        Physics::SyncTransforms();
        firer.firebullet();
        // The count runs on over the rows: earlier holes stay, so a surface that takes no hole
        // must leave the number as it was.
        expected += c.hole ? 1 : 0;
        EXPECT_EQ(marks->liveCount(), expected);
        GameObject* hole = MarkAt({x, 0, 3.74f});
        ASSERT_EQ(hole != nullptr, c.hole);
        if (!c.hole) continue;
        // A centimetre off the face, flat on it, a few centimetres wide.
        EXPECT_NEAR(hole->transform().position().z, 3.74f, 1e-4f);
        EXPECT_GT(Vector3::Dot(hole->transform().up(), {0, 0, -1}), 0.999f);
        EXPECT_LT(hole->transform().lossyScale().x, 0.2f);
        EXPECT_LT(hole->transform().lossyScale().y, 0.01f);
        turns.push_back(hole->transform().rotation());
    }
    // Turned at random about the normal: holes side by side do not look stamped.
    int differing = 0;
    // Five holes give four comparisons with the first; asking for two allows for a chance
    // near-match.
    for (std::size_t i = 1; i < turns.size(); ++i)
        differing += Quaternion::Angle(turns[i], turns[0]) > 0.5f ? 1 : 0;
    EXPECT_GE(differing, 2);
    // Without a place for marks the firer leaves none and still shoots.
    firer.marks = Ref<ImpactMarks>();
    firer.transform().SetPosition({10, 0.5f, 0});
    firer.firebullet();
    EXPECT_EQ(marks->liveCount(), expected);
}

TEST_F(MarksTest, SteadyFiringReusesTheSameDiscsOldestFirst) {
    Target("wall", {0, 0, 4}, "Untagged", {40, 40, 0.5f});
    auto& firer = MarkingFirer();
    StepFrames(1);
    std::vector<GameObject*> discs;
    // The disc objects are noted before firing, to show later that each slot still holds the same
    // one.
    for (int i = 0; i < ImpactMarks::kCapacity; ++i) discs.push_back(marks->disc(i));
    // Taken once the discs exist, so any growth during the firing comes from the impacts alone.
    const std::size_t objects = eng().allObjects().size();
    // A row of shots, one every 10 cm: more than the ring holds.
    const int shots = ImpactMarks::kCapacity + 6;
    for (int i = 0; i < shots; ++i) {
        firer.transform().SetPosition({-10 + 0.1f * static_cast<float>(i), 0, 0});
        firer.firebullet();
    }
    EXPECT_EQ(marks->liveCount(), ImpactMarks::kCapacity);
    for (int i = 0; i < ImpactMarks::kCapacity; ++i) EXPECT_EQ(marks->disc(i), discs.at(i));
    // The first six marks were taken back for the last six shots.
    EXPECT_EQ(MarkAt({-10, 0, 3.74f}), nullptr);
    EXPECT_NE(MarkAt({-10 + 0.1f * (shots - 1), 0, 3.74f}), nullptr);
    // Shot 6 is the oldest that survives: the six shots beyond the capacity replaced shots 0 to 5.
    EXPECT_NE(MarkAt({-10 + 0.1f * 6, 0, 3.74f}), nullptr);
    // Only the impacts (one template object a shot) were created, no marks.
    EXPECT_EQ(eng().allObjects().size(), objects + static_cast<std::size_t>(shots));
    // The discs go with the ring.
    Destroy(marks->gameObject());
    StepFrames(1);
    EXPECT_TRUE(ObjectsNamed(eng(), "ImpactMark0").empty());
    EXPECT_TRUE(ObjectsNamed(eng(), "ImpactMark63").empty());
}

TEST_F(MarksTest, AMarkFollowsWhatItIsOnFadesAfterItsLifetimeAndGoesWithItsHost) {
    marks->lifetime = 1;
    marks->fadeTime = 1;
    auto& door = Target("door", {0, 0, 4});
    Target("wall", {5, 0, 4});
    auto& firer = MarkingFirer();
    Physics::SyncTransforms();
    firer.firebullet();
    firer.transform().SetPosition({5, 0, 0});
    firer.firebullet();
    ASSERT_EQ(marks->liveCount(), 2);
    // Held by pointer, since the door's mark moves and could not be found again by its first
    // position.
    GameObject* onDoor = MarkAt({0, 0, 3.74f});
    GameObject* onWall = MarkAt({5, 0, 3.74f});
    ASSERT_NE(onDoor, nullptr);
    ASSERT_NE(onWall, nullptr);

    // The door slides one metre and turns a quarter: the mark stays on its face.
    door.transform().parent()->SetPositionAndRotation({1, 0, 4}, Quaternion::Euler(0, 90, 0));
    StepFrames(1);
    // The mark sat 0.26 in front of the door's centre, on its -z side. A quarter turn brings that
    // side to -x, so it ends 0.26 short of the new centre at x 1.
    EXPECT_NEAR(Vector3::Distance(onDoor->transform().position(), {1 - 0.26f, 0, 4}), 0, 1e-3f);
    EXPECT_GT(Vector3::Dot(onDoor->transform().up(), {-1, 0, 0}), 0.999f);

    // Half way through the fade it is half as strong; then it is gone and its disc free.
    const float strength = onWall->GetComponent<MeshRenderer>()->sharedMaterial()->color.a;
    // One second of lifetime plus half of the one second fade, so the alpha read before should be
    // halved.
    StepSeconds(1.5f);
    EXPECT_NEAR(onWall->GetComponent<MeshRenderer>()->sharedMaterial()->color.a, strength * 0.5f,
                strength * 0.05f);
    // This happens about 1.5 seconds in, before the two seconds of either mark are up, so the
    // door's mark ends because of its host and not by age.
    Destroy(door.transform().parent()->gameObject());
    StepFrames(2);
    EXPECT_FALSE(onDoor->activeSelf()) << "the door took its mark with it";
    EXPECT_TRUE(onWall->activeSelf());
    StepSeconds(0.6f);
    EXPECT_FALSE(onWall->activeSelf());
    EXPECT_EQ(marks->liveCount(), 0);
}

TEST_F(MarksTest, ABlastScorchesTheNearestSurfaceAndNothingInTheOpen) {
    // The floor's top is at -0.25 and the mark lies a centimetre above it, at -0.24.
    Target("floor", {0, -0.5f, 0}, "Untagged", {20, 0.5f, 20});
    Physics::SyncTransforms();
    auto& near = eng().CreateGameObject("blast");
    near.transform().SetPosition({2, 0.5f, 1});
    near.AddComponent<ScorchMark>();
    auto& open = eng().CreateGameObject("blast");
    // 30 units above the floor nothing is near enough to be scorched, so the single mark counted
    // below belongs to the first blast.
    open.transform().SetPosition({0, 30, 0});
    open.AddComponent<ScorchMark>();
    StepFrames(1);
    ASSERT_EQ(marks->liveCount(), 1);
    GameObject* scorch = MarkAt({2, -0.24f, 1});
    ASSERT_NE(scorch, nullptr);
    EXPECT_GT(Vector3::Dot(scorch->transform().up(), Vector3::up()), 0.999f);
    EXPECT_GT(scorch->transform().lossyScale().x, 1.0f);  // a blast's, not a bullet's
}

}  // namespace
