/*
 * Exercises small scene components: a sliding door, random, impact and footstep sounds, a look-at
 * turret, quit and restart control, and a sky switcher. Tests build objects in the fixture's
 * engine, fill in public fields, then tap input buttons or call the collision and trigger
 * callbacks directly, and step frames so that the components can react. Results are read from
 * transforms, audio sources, materials and the log. Where a component needs its fields as it
 * wakes, a BuildScope holds the waking back until the setup is complete.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "game/util/door.h"
#include "game/util/game_control.h"
#include "game/util/random_sounds.h"
#include "game/util/simple_motion.h"
#include "game/util/sky_switcher.h"
#include "support/engine_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::Vector3;

// Makes a constant signal of 1000 samples per second, so 0.5 s gives 500 samples. The length
// decides how long a source counts as playing, which the door and footstep tests rely on.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds = 0.5f) {
    return std::make_shared<AudioClip>(
        name, 1000, 1, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f));
}

class KitBehavioursTest : public testing_support::EngineTest {
  protected:
    GameObject& Make(const std::string& name) { return eng().CreateGameObject(name); }
};

// ---- door ----

class DoorTest : public KitBehavioursTest {
  protected:
    // Builds a frame with the door script and a child panel that slides. The scope lasts to the
    // end of the constructor, so door1 wakes with its panel, sources and clips assigned.
    DoorTest() {
        engine::Engine::BuildScope scope(eng());
        auto& frame = Make("Door");
        panel = &Make("DoorPanel");
        panel->transform().SetParent(&frame.transform());
        door = &frame.AddComponent<game::door1>();
        door->door = panel->transform();
        // The offset of the open position: the panel slides from local x = 0 to x = 2.
        door->moveposition = {2, 0, 0};
        // The first source carries the looping slide sound, the second the click of each accepted
        // press.
        door->myAudioSource = frame.AddComponent<AudioSource>();
        door->myAudioSource2 = frame.AddComponent<AudioSource>();
        // Five seconds is longer than the slide, so when the sound stops, the door has stopped it
        // and the clip has not run out.
        door->moveSound = Clip("door_move", 5);
        door->actionsound = Clip("door_action");
        auto& player = Make("Player");
        player.SetTag("Player");
        playerCollider = &player.AddComponent<engine::BoxCollider>();
    }
    // The tap is noticed during the stepped frame, so the door has reacted by the time this
    // returns.
    void PressAction() {
        input().TapButton("Action");
        StepFrames(1);
    }
    // Local to the frame, so it is the slide distance itself.
    float x() const { return panel->transform().localPosition().x; }

    GameObject* panel = nullptr;
    game::door1* door = nullptr;
    engine::BoxCollider* playerCollider = nullptr;
};

TEST_F(DoorTest, ActionOpensOnlyWhileThePlayerIsInsideAndTheDoorSlidesWithItsSound) {
    StepFrames(1);
    PressAction();
    StepFrames(5);
    EXPECT_FLOAT_EQ(x(), 0);  // nobody in the trigger

    // Called directly instead of moving a body into the trigger, so the test does not depend on
    // physics.
    door->OnTriggerEnter(*playerCollider);
    PressAction();
    EXPECT_TRUE(door->isOpening());
    EXPECT_TRUE(door->myAudioSource2->isPlaying());
    StepFrames(5);
    EXPECT_GT(x(), 0);
    EXPECT_TRUE(door->myAudioSource->isPlaying());
    EXPECT_TRUE(door->myAudioSource->loop);
    StepSeconds(2);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_FALSE(door->myAudioSource->isPlaying());  // stopped when it stopped moving
}

TEST_F(DoorTest, PressingActionMidSlideReversesFromWhereItIs) {
    door->OnTriggerEnter(*playerCollider);
    StepFrames(1);
    PressAction();
    StepSeconds(0.5);
    float halfway = x();
    // These bounds only make sure that the panel is really in mid-slide, so that the reversal
    // below means something.
    ASSERT_GT(halfway, 0.5f);
    ASSERT_LT(halfway, 1.5f);
    PressAction();
    EXPECT_FALSE(door->isOpening());
    // A few frames are enough to see x fall from its halfway value, without a jump to either end.
    StepFrames(3);
    EXPECT_LT(x(), halfway);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(DoorTest, ADoorWithoutAnOpenOffsetNeverMovesButStillClicks) {
    // Open and closed positions now coincide. The state still toggles and the click plays, but
    // with no distance to cover the slide sound must not start.
    door->moveposition = {};
    door->OnTriggerEnter(*playerCollider);
    StepFrames(1);
    PressAction();
    EXPECT_TRUE(door->isOpening());
    EXPECT_TRUE(door->myAudioSource2->isPlaying());
    StepFrames(30);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_FALSE(door->myAudioSource->isPlaying());
    PressAction();
    EXPECT_FALSE(door->isOpening());
}

TEST_F(DoorTest, LeavingTheTriggerOrALockedDoorIgnoresAction) {
    door->OnTriggerEnter(*playerCollider);
    // Leaving cancels the earlier enter before any press is made.
    door->OnTriggerExit(*playerCollider);
    StepFrames(1);
    PressAction();
    EXPECT_FALSE(door->isOpening());
    // Reports the player inside again, so that canOpen is the condition under test.
    door->OnTriggerStay(*playerCollider);
    door->canOpen = false;
    PressAction();
    EXPECT_FALSE(door->isOpening());
}

// ---- random sounds ----

TEST_F(KitBehavioursTest, RandomSoundsNeverRepeatTheLastClipAndDrawFromTheGivenGenerator) {
    auto& source = Make("Steps").AddComponent<AudioSource>();
    game::ClipList clips = {Clip("a"), Clip("b"), Clip("c")};
    std::set<std::string> heard;
    std::string last;
    // A fixed seed makes the 30 draws the same on each run.
    engine::RandomGenerator random(7);
    // A copy of the shared generator's state, compared after the loop.
    const engine::RandomGenerator gameDraws = engine::Random::Generator();
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(game::PlayNoRepeatRandomSound(source, clips, random));
        ASSERT_TRUE(source.clip());
        EXPECT_NE(source.clip()->name(), last);
        // The clip just played is moved to index 0, so the list is reordered in place; that marks
        // the clip the next call must not pick.
        EXPECT_EQ(clips.at(0), source.clip());
        EXPECT_GE(source.pitch, 0.9f);
        EXPECT_LE(source.pitch, 1.0f);
        last = source.clip()->name();
        heard.insert(last);
    }
    // Thirty draws reach all three clips, so avoiding a repeat does not shut any of them out.
    EXPECT_EQ(heard.size(), 3u);
    // NextBits advances a generator, so a second, non-const copy is drawn from. Equal bits mean
    // that the shared generator did not move during the loop.
    engine::RandomGenerator untouched = gameDraws;
    EXPECT_EQ(untouched.NextBits(), engine::Random::Generator().NextBits())
        << "the engine's own draws are not spent";

    // With a single clip a repeat cannot be avoided, so it is allowed.
    game::ClipList one = {Clip("only")};
    EXPECT_TRUE(game::PlayNoRepeatRandomSound(source, one, random));
    EXPECT_EQ(source.clip()->name(), "only");
    game::ClipList none;
    EXPECT_FALSE(game::PlayNoRepeatRandomSound(source, none, random));

    // A prop with nothing to play says so and goes on.
    auto& prop = Make("Once");
    prop.AddComponent<AudioSource>().playOnAwake = false;
    prop.AddComponent<game::playrandomsound>();
    StepFrames(1);
    EXPECT_TRUE(engine::Log::Contains("No clips to play"));
}

TEST_F(KitBehavioursTest, ImpactSoundsPlayOnlyAboveTwoMetresPerSecond) {
    auto& crate = Make("Crate");
    auto& source = crate.AddComponent<AudioSource>();
    source.playOnAwake = false;
    auto& impact = crate.AddComponent<game::ImpactAudio>();
    impact.impactSounds = {Clip("thud"), Clip("bang")};
    engine::Collision hit;
    // The speed of the impact counts, whatever its direction. The limit is exclusive: exactly 2.0
    // stays silent and 2.01 plays.
    hit.relativeVelocity = {0, -2.0f, 0};
    impact.OnCollisionEnter(hit);
    EXPECT_FALSE(source.isPlaying());
    hit.relativeVelocity = {0, -2.01f, 0};
    impact.OnCollisionEnter(hit);
    EXPECT_TRUE(source.isPlaying());
    // Index 0 is passed over even on the first play, so with two clips the choice is certain: the
    // second one.
    EXPECT_EQ(source.clip()->name(), "bang");
}

TEST_F(KitBehavioursTest, FootstepsWaitForTheLastStepToEndAndARandomSoundPlaysOnce) {
    auto& feet = Make("Feet");
    auto& source = feet.AddComponent<AudioSource>();
    auto& steps = feet.AddComponent<game::footsounds>();
    steps.Sounds = {Clip("step1", 0.2f), Clip("step2", 0.2f), Clip("step3", 0.2f)};
    StepFrames(1);
    steps.OnCollisionEnter({});
    auto first = source.clip();
    steps.OnCollisionEnter({});  // still playing: no new step
    EXPECT_EQ(source.clip(), first);
    // Outlasts the 0.2 s clip, so the next collision may start a new step.
    StepSeconds(0.3);
    steps.OnCollisionEnter({});
    EXPECT_NE(source.clip(), first);

    // Held in an optional so that the scope can end in mid-test: the radio must have its Sounds
    // before it wakes.
    std::optional<engine::Engine::BuildScope> scope(eng());
    auto& radio = Make("Radio");
    auto& radioSource = radio.AddComponent<AudioSource>();
    radio.AddComponent<game::playrandomsound>().Sounds = {Clip("x"), Clip("y")};
    scope.reset();
    StepFrames(1);
    EXPECT_TRUE(radioSource.isPlaying());
    // Two clips again, so the one at index 1 is certain.
    EXPECT_EQ(radioSource.clip()->name(), "y");
}

// ---- look-at ----

TEST_F(KitBehavioursTest, SmoothLookAtTurnsTowardsItsTarget) {
    auto& turret = Make("Turret").AddComponent<game::smoothLookAt>();
    auto& target = Make("Target");
    // Straight along +x, which is a yaw of 90 degrees from the turret's starting direction.
    target.transform().SetPosition({10, 0, 0});
    turret.target = target.transform();
    StepFrames(1);
    float firstYaw = turret.transform().eulerAngles().y;
    // Strictly between start and goal after one frame: the turn is gradual, not a snap.
    EXPECT_GT(firstYaw, 0);
    EXPECT_LT(firstYaw, 90);
    StepSeconds(3);
    // The approach slows down near the goal, hence the wide tolerance.
    EXPECT_NEAR(turret.transform().eulerAngles().y, 90, 0.5f);
}

// ---- quit and restart ----

TEST_F(KitBehavioursTest, QuitButtonQuitsAndRestartLoadsTheCorridors) {
    int built = 0;
    eng().scenes().AddScene("first", [](engine::Engine&) {});
    // Counts how often the scene is built, so that a double load would show as 2.
    eng().scenes().AddScene("corridors", [&built](engine::Engine&) { ++built; });
    auto& control = Make("Control").AddComponent<game::gamecontrol1>();
    StepFrames(1);
    EXPECT_FALSE(engine::Application::QuitRequested());
    input().TapButton("Quit");
    StepFrames(1);
    // Quitting is just recorded here, so the test can go on to restart.
    EXPECT_TRUE(engine::Application::QuitRequested());
    control.restart();
    StepFrames(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(eng().scenes().GetActiveScene().name, "corridors");
}

// ---- sky switcher ----

TEST_F(KitBehavioursTest, SkySwitcherWrapsBothWaysAndPaintsEveryModel) {
    auto& overlay = Make("SkyGui").AddComponent<game::Gui>();
    for (const char* name : {"Dawn", "Noon", "Dusk"}) {
        overlay.mats.push_back(std::make_shared<engine::Material>(name, engine::Color::white()));
    }
    auto& sky = engine::CreatePrimitive(eng(), engine::PrimitiveType::Sphere, "SkySphere");
    auto& dome = engine::CreatePrimitive(eng(), engine::PrimitiveType::Sphere, "SkyDome");
    overlay.models = {sky, dome};
    // Starts at the last of three materials, so Next has to wrap from 2 to 0 and Previous from 0
    // back to 2.
    overlay.currentSky = 2;
    overlay.Next();
    EXPECT_EQ(overlay.currentSky, 0);
    overlay.Previous();
    EXPECT_EQ(overlay.currentSky, 2);
    // Both models are checked, since a change of sky has to reach the whole list and not just its
    // first entry.
    for (GameObject* model : {&sky, &dome}) {
        EXPECT_EQ(model->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name, "Dusk");
    }
    overlay.Select(1);
    EXPECT_EQ(dome.GetComponent<engine::MeshRenderer>()->sharedMaterial()->name, "Noon");
    overlay.Select(7);  // no such material: unchanged
    EXPECT_EQ(overlay.currentSky, 1);
    StepFrames(1);  // draws its label without trouble
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

}  // namespace
