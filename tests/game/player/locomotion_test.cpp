/*
 * Walks a player body about on a large flat floor and checks where it ends up. The fixture builds
 * the capsule, camera and controller; each test sets axes and buttons, steps time and then reads
 * the position, the controller's flags or the capsule's state. Most tests first step for a while,
 * because the body starts slightly above the floor and has to come to rest. Expected speeds are
 * taken from the controller's own fields, so tuning those does not break the checks.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "game/player/ladder.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::Ladder;
using game::playercontroller;
using game::playerrotate;

// The floor's top lies at y = 0 and the player's origin is at its feet, so a standing player has a
// height close to 0 in all the checks below.
class LocomotionTest : public testing_support::EngineTest {
  protected:
    LocomotionTest() {
        auto& floor = eng().CreateGameObject("Floor");
        // The box is 1 high, so a centre at -0.5 puts its top at exactly 0.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {100, 1, 100};

        player = &eng().CreateGameObject("playerController");
        player->SetTag("Player");
        player->transform().SetPosition({0, 0.05f, 0});
        auto& capsule = player->AddComponent<CharacterController>();
        capsule.radius = 0.4f;
        capsule.height = 2;
        // Half of the height of 2, which puts the capsule's lower end at the object's origin.
        capsule.center = {0, 1, 0};
        player->AddComponent<playerrotate>();
        camera = &eng().CreateGameObject("Main Camera", &player->transform());
        camera->SetTag("MainCamera");
        camera->transform().SetLocalPosition({0, 1.75f, 0});
        camera->AddComponent<Camera>();

        Engine::BuildScope wire(eng());  // fields first, then Awake
        auto& body = player->AddComponent<playercontroller>();
        body.mycamera = camera;
        body.myAudioSource = player->AddComponent<AudioSource>();
        // Keeps both sources silent until the controller starts them, so a playing source in a
        // test is the controller's doing.
        body.myAudioSource->playOnAwake = false;
        body.myAudioSource2 = player->AddComponent<AudioSource>();
        body.myAudioSource2->playOnAwake = false;
        body.walkloop = AudioClipBank::Shared().Clip("walk_loop");
        body.runloop = AudioClipBank::Shared().Clip("run_loop");
        body.crouchloop = AudioClipBank::Shared().Clip("crouch_loop");
        body.jumpclip = AudioClipBank::Shared().Clip("jump");
        body.landclip = AudioClipBank::Shared().Clip("land");
        controller = &body;
    }

    Vector3 position() const { return player->transform().position(); }
    // Horizontal speed over the next second of walking.
    float MeasuredSpeed() {
        // Takes the straight line between two positions one second apart, so the distance is the
        // speed without dividing. A turn during that second would make the result too small.
        // Height is left out, so settling on the floor does not count.
        Vector3 before = position();
        StepSeconds(1);
        Vector3 d = position() - before;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    playercontroller* controller = nullptr;
};

TEST_F(LocomotionTest, WalksAlongTheCameraYawAtWalkingSpeedAndStaysOnTheFloor) {
    StepSeconds(0.5);                                              // settle on the floor
    player->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +X
    input().SetAxis("Vertical", 1);
    StepSeconds(0.5);
    float speed = MeasuredSpeed();
    EXPECT_NEAR(speed, controller->normalspeed, 0.3f);
    EXPECT_GT(position().x, 2.0f);
    // Facing +X, any real drift along Z would mean the controller moves along world axes and not
    // where the player looks.
    EXPECT_NEAR(position().z, 0, 0.2f);
    EXPECT_NEAR(position().y, 0, 0.15f);
    EXPECT_TRUE(controller->myAudioSource->isPlaying());  // the walking loop
    EXPECT_EQ(controller->myAudioSource->clip(), controller->walkloop);
}

TEST_F(LocomotionTest, StandingStillRestsAndPressingForwardMovesAtOnce) {
    StepSeconds(1);
    auto capsule = player->GetComponent<CharacterController>();
    EXPECT_TRUE(capsule->isResting());  // no sweeps while nothing moves
    EXPECT_TRUE(capsule->isGrounded());
    const Vector3 still = position();
    StepSeconds(0.5);
    // An exact comparison on purpose: a resting capsule must not creep even by a rounding error.
    EXPECT_EQ(position(), still);

    input().SetAxis("Vertical", 1);
    StepFrames(1);
    EXPECT_FALSE(capsule->isResting());
    // One frame already covers normalspeed times frameTime, so there is no run-up and no frame
    // lost in waking from rest.
    EXPECT_NEAR((position() - still).magnitude(), controller->normalspeed * frameTime, 0.01f);
    input().SetAxis("Vertical", 0);
    StepSeconds(0.5);
    EXPECT_TRUE(capsule->isResting());
    EXPECT_NEAR(position().y, 0, 0.15f);
}

TEST_F(LocomotionTest, RunningNeedsForwardMotion) {
    StepSeconds(0.5);
    // Stays pressed to the end of the test, so the sign of the axis alone decides between walking
    // and running.
    input().PressButton("Fire2");
    input().SetAxis("Vertical", -1);  // backwards: no run
    StepSeconds(0.5);
    EXPECT_FALSE(controller->running);
    EXPECT_NEAR(MeasuredSpeed(), controller->normalspeed, 0.3f);
    input().SetAxis("Vertical", 1);
    StepSeconds(0.5);
    EXPECT_TRUE(controller->running);
    EXPECT_NEAR(MeasuredSpeed(), controller->runspeed, 0.5f);
}

TEST_F(LocomotionTest, JumpsRiseAndTheNextJumpWaitsTheIntervalAfterLanding) {
    StepSeconds(2);  // past the first jump time
    input().PressButton("Jump");
    StepFrames(2);
    input().ReleaseButton("Jump");
    StepSeconds(0.1);
    EXPECT_GT(position().y, 0.1f);
    StepSeconds(1.0);  // 2 up at 20 down: lands after about 0.2 s
    EXPECT_NEAR(position().y, 0, 0.15f);
    float landedAt = Time::time();
    // This time the button is held down. The body must still be on the floor 0.3 s later and be
    // off it after the longer wait.
    input().PressButton("Jump");
    while (Time::time() < landedAt + 0.3f) StepFrames(1);
    EXPECT_NEAR(position().y, 0, 0.15f);  // too soon after landing
    StepSeconds(1.5);
    EXPECT_GT(position().y, 0.05f);
}

TEST_F(LocomotionTest, CrouchingShrinksTheCapsuleExceptUnderALowCeiling) {
    StepSeconds(0.5);
    input().TapButton("Crouch");
    StepFrames(2);
    EXPECT_TRUE(controller->isCrouching());
    EXPECT_FLOAT_EQ(player->GetComponent<CharacterController>()->height, controller->crouchHeight);
    // The capsule shrinks at once but the camera sinks over time, hence the wait before its height
    // is checked.
    StepSeconds(1);
    EXPECT_NEAR(camera->transform().localPosition().y, controller->cameralowposition, 0.1f);

    auto& ceiling = eng().CreateGameObject("Ceiling");
    // The slab is 0.2 thick, so its underside is at 1.5, too low for the standing height of 2.
    ceiling.transform().SetPosition({0, 1.6f, 0});
    ceiling.AddComponent<BoxCollider>().size = {4, 0.2f, 4};
    // Lets the check for headroom see every layer, including the one the ceiling is on.
    controller->mask = ~0;
    input().TapButton("Crouch");
    StepFrames(2);
    EXPECT_TRUE(controller->isCrouching());  // no room to stand
}

TEST_F(LocomotionTest, LongFallsHurtByAirTimeAndShortOnesDoNot) {
    controller->falldamage = 10;
    controller->falltreshold = 0.5f;
    StepSeconds(0.5);
    // At 20 down, a fall of 1 takes the root of 2 * 1 / 20, about 0.32 s, which is under the
    // threshold of 0.5 s.
    player->transform().SetPosition({0, 1, 0});  // about 0.3 s in the air
    StepSeconds(1);
    EXPECT_FLOAT_EQ(controller->hitpoints, 1000);
    // The same sum for a fall of 20 gives about 1.4 s.
    player->transform().SetPosition({0, 20, 0});  // well over the threshold
    StepSeconds(3);
    // The bound is 1000 - 2 * 0.5 * 10 = 990, so the fall has to cost more than 10 points.
    EXPECT_LT(controller->hitpoints, 1000 - 2 * 0.5f * 10);
}

TEST_F(LocomotionTest, AVerticalLadderClimbsUpThroughItsBottomMarker) {
    auto& ladder = eng().CreateGameObject("Ladder");
    ladder.transform().SetPosition({0, 3, 1});
    // The trigger reaches from y = 0 to 6, x = -1 to 1 and z = 0 to 2. The markers stand at its
    // lower and upper ends but at x = 0.5, so a player who enters at x = 0 shows whether it is
    // drawn to their line.
    ladder.AddComponent<BoxCollider>(Vector3{2, 6, 2}).isTrigger = true;
    auto& bottom = eng().CreateGameObject("LadderBottom");
    bottom.transform().SetPosition({0.5f, 0, 1});
    auto& top = eng().CreateGameObject("LadderTop");
    top.transform().SetPosition({0.5f, 6, 1});
    auto& climb = ladder.AddComponent<Ladder>();
    climb.ladderBottom = bottom;
    climb.ladderTop = top;
    StepSeconds(0.5);
    player->transform().SetPosition({0, 0.6f, 1});  // inside the trigger, off the ground
    input().SetAxis("Vertical", 1);
    StepSeconds(1);
    EXPECT_TRUE(controller->climbladder);
    EXPECT_GT(position().y, 1.5f);
    EXPECT_NEAR(position().x, 0.5f, 0.25f);  // pulled onto the ladder's axis
    // The turning script is switched off during the climb, so looking around does not turn the
    // body on the ladder.
    EXPECT_FALSE(player->GetComponent<playerrotate>()->enabled());
}

}  // namespace
