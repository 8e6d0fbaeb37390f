/*
 * Exercises scene components that act over time or on being enabled: timed removal, pose
 * resetters, simple motion, light flicker, animation triggers, frame-rate texts, canvas cameras, a
 * menu animation and volume followers. When a component reads its fields decides how a test is
 * built: some set them inside a BuildScope, some switch the object off and on afterwards to run
 * the enable step again, and others rely on the first stepped frame. Frames last 1/60 s unless a
 * test changes frameTime, and the expected figures are worked out from that. Time scale and
 * DataCentre are shared static state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/progress/data_centre.h"
#include "game/util/animation_triggers.h"
#include "game/util/audio_volume.h"
#include "game/util/frame_rate.h"
#include "game/util/light_flicker.h"
#include "game/util/self_destroy.h"
#include "game/util/simple_motion.h"
#include "game/util/transform_resetters.h"
#include "game/util/ui_camera.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Compares per component with a small tolerance, since positions that pass through a rotated
// parent pick up rounding errors.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class SceneBehavioursTest : public testing_support::EngineTest {
  protected:
    // The volume test writes to the static DataCentre. Restoring it in the destructor also works
    // after a failed assertion, so later tests start from the initial values.
    ~SceneBehavioursTest() override { game::DataCentre::ResetToInitialValues(); }
    GameObject& Make(const std::string& name) { return eng().CreateGameObject(name); }
};

// ---- timed removal ----

TEST_F(SceneBehavioursTest, SelfDestroyRemovesAfterItsLifeOnlyWhenSwitchedOn) {
    std::optional<engine::Engine::BuildScope> scope(eng());  // configured before they wake
    auto& kept = Make("Kept");
    auto& keep = kept.AddComponent<game::SelfDestroy>();
    keep.autoDestroy = false;
    // Shorter than the time stepped below, so the object survives because of autoDestroy and not
    // because its time has not come.
    keep.Life = 0.1f;
    auto& gone = Make("Gone");
    gone.AddComponent<game::SelfDestroy>().Life = 0.5f;
    // A Ref turns false once its object is destroyed, whereas the plain reference gone must not be
    // touched after that.
    engine::Ref<GameObject> keptRef(kept), goneRef(gone);
    scope.reset();
    // Ten frames, about 0.17 s, pass here, already beyond the 0.1 s life of the kept object.
    // Enabling it again and again must not start its removal either.
    for (int i = 0; i < 5; ++i) {
        kept.SetActive(false);
        kept.SetActive(true);
        StepFrames(2);
    }
    // Brings the total to about 0.47 s, just short of the 0.5 s life; the next 0.3 s goes past it.
    StepSeconds(0.3);
    EXPECT_TRUE(goneRef);
    StepSeconds(0.3);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
}

TEST_F(SceneBehavioursTest, WaitAndDestroyCountsFromItsFirstFrame) {
    auto& go = Make("Smoke");
    // Set after the component was added and without a BuildScope, which works because the wait is
    // counted from the first frame: present at 0.9 s, gone at 1.1 s.
    go.AddComponent<game::waitAndDestroy>().waitTime = 1.0f;
    engine::Ref<GameObject> ref(go);
    StepSeconds(0.9);
    EXPECT_TRUE(ref);
    StepSeconds(0.2);
    EXPECT_FALSE(ref);
}

// ---- resetters ----

TEST_F(SceneBehavioursTest, ResettersRestoreThePoseOnEveryEnable) {
    auto& parent = Make("Parent");
    // Moved and turned, so that world and local coordinates of the children differ and a mix-up of
    // the two would show.
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto& worldChild = Make("WorldChild");
    worldChild.transform().SetParent(&parent.transform());
    auto& world = worldChild.AddComponent<game::PositionReseter>();
    world.startingPosition = {1, 2, 3};
    // Selects world coordinates; the other child keeps the default, which is local.
    world.LocalTransform = false;
    auto& localChild = Make("LocalChild");
    localChild.transform().SetParent(&parent.transform());
    localChild.AddComponent<game::PositionReseter>().startingPosition = {1, 2, 3};
    auto& turn = localChild.AddComponent<game::RotationRester>();
    turn.startingRotation = {0, 45, 0};
    localChild.AddComponent<game::ScaleReseter>().startingScale = {2, 2, 2};

    // The components woke before their fields were set, so switching the child off and on is what
    // applies them. Moving the child away first proves that the pose is really restored.
    for (GameObject* child : {&worldChild, &localChild}) {
        child->transform().SetPosition({50, 50, 50});
        child->SetActive(false);
        child->SetActive(true);
    }
    ExpectNear(worldChild.transform().position(), {1, 2, 3});
    ExpectNear(localChild.transform().localPosition(), {1, 2, 3});
    EXPECT_NEAR(localChild.transform().localEulerAngles().y, 45, 1e-3f);
    ExpectNear(localChild.transform().localScale(), {2, 2, 2});
}

// ---- motion ----

TEST_F(SceneBehavioursTest, SimpleMoveToApproachesWithoutOvershootAndArrivesAtOnceWhenFast) {
    auto& slow = Make("Slow").AddComponent<game::SimpleMoveTo>();
    slow.TargetPoint = {10, 0, 0};
    slow.duration = 6;  // a tenth of the gap per frame at 60 fps
    auto& fast = Make("Fast").AddComponent<game::SimpleMoveTo>();
    fast.StartingPoint = {0, 5, 0};
    fast.TargetPoint = {4, 0, 0};
    // 100 / 60 is more than the whole gap per frame. The step has to be capped at the target, or
    // the object would shoot past it.
    fast.duration = 100;
    // Enabling again puts the objects at their StartingPoint, which was set after they first woke.
    // The check on fast comes before any frame, so that placement is immediate.
    slow.gameObject().SetActive(false);
    slow.gameObject().SetActive(true);
    fast.gameObject().SetActive(false);
    fast.gameObject().SetActive(true);
    ExpectNear(fast.transform().localPosition(), {0, 5, 0});

    StepFrames(1);
    ExpectNear(fast.transform().localPosition(), {4, 0, 0});
    // A tenth of the gap of 10 in the first frame.
    EXPECT_NEAR(slow.transform().localPosition().x, 1.0f, 1e-3f);
    // The gap shrinks to nine tenths per frame, so after 201 frames it is far below the tolerance,
    // without having crossed the target.
    StepFrames(200);
    ExpectNear(fast.transform().localPosition(), {4, 0, 0});
    EXPECT_LE(slow.transform().localPosition().x, 10.0f);
    EXPECT_NEAR(slow.transform().localPosition().x, 10.0f, 1e-3f);
}

TEST_F(SceneBehavioursTest, RotatorsTurnAFixedAmountPerFrame) {
    auto& by = Make("By").AddComponent<game::SimpleRotateBy>();
    by.rotation = {0, 2, 0};
    auto& rotator = Make("Rotator").AddComponent<game::Rotator>();
    rotator.direction = {0, 1, 0};
    // Direction times speed gives 3 degrees per frame, so 30 after ten frames, and the plain
    // rotation of 2 gives 20. Frame time plays no part, so the turn rate depends on the frame
    // rate.
    rotator.speed = 3;
    StepFrames(10);
    EXPECT_NEAR(by.transform().eulerAngles().y, 20, 1e-2f);
    EXPECT_NEAR(rotator.transform().eulerAngles().y, 30, 1e-2f);
}

// ---- light flicker ----

TEST_F(SceneBehavioursTest, FlickeringLightsStayInRangeAndDifferFromEachOther) {
    auto& a = Make("LampA").AddComponent<engine::Light>();
    a.gameObject().AddComponent<game::Lightflicker>();
    auto& b = Make("LampB").AddComponent<engine::Light>();
    b.gameObject().AddComponent<game::Lightflicker>();
    // One differing frame is enough: lamps that shared their values would be equal in all 60.
    bool differed = false;
    for (int i = 0; i < 60; ++i) {
        StepFrames(1);
        for (engine::Light* light : {&a, &b}) {
            EXPECT_GE(light->intensity, 0.5f);
            EXPECT_LE(light->intensity, 2.5f);
        }
        differed = differed || a.intensity != b.intensity;
    }
    EXPECT_TRUE(differed);
}

// ---- animation triggers ----

TEST_F(SceneBehavioursTest, AnimationPlayerFiresOnlyForTheActivatorTagAndResetsTheOthers) {
    auto& door = Make("Door");
    auto controllerData = std::make_shared<engine::AnimatorController>("Door");
    controllerData->AddTrigger("Open").AddTrigger("Close");
    // The controller has no transitions and no frame is stepped, so nothing uses up a trigger and
    // GetBool shows whether it is still set.
    controllerData->AddState("Idle");
    auto& animator = door.AddComponent<engine::Animator>();
    animator.SetController(controllerData);
    auto& controller = door.AddComponent<game::AnimationsController>();
    // Firing one trigger clears the others in this list, which is why Open is false again once
    // Close has fired.
    controller.TriggerList = {"Open", "Close"};
    auto& player = door.AddComponent<game::AnimationPlayer>();
    player.controller = controller;
    player.ActivatorTag = "Player";
    player.TriggerEnterAnimationTag = "Open";
    player.TriggerExitAnimationTag = "Close";
    door.SetActive(false);
    door.SetActive(true);  // caches the animator

    // Untagged, so neither entering nor leaving may fire anything.
    auto& stranger = Make("Stranger").AddComponent<engine::BoxCollider>();
    player.OnTriggerEnter(stranger);
    player.OnTriggerExit(stranger);
    EXPECT_FALSE(animator.GetBool("Open"));
    EXPECT_FALSE(animator.GetBool("Close"));

    auto& hero = Make("Hero");
    hero.SetTag("Player");
    auto& heroCollider = hero.AddComponent<engine::BoxCollider>();
    player.OnTriggerEnter(heroCollider);
    EXPECT_TRUE(animator.GetBool("Open"));
    player.OnTriggerExit(heroCollider);
    EXPECT_FALSE(animator.GetBool("Open"));
    EXPECT_TRUE(animator.GetBool("Close"));
    controller.ResetAnimationTrigger("Close");
    EXPECT_FALSE(animator.GetBool("Close"));
}

// ---- frame-rate read-outs ----

TEST_F(SceneBehavioursTest, FpsCountShowsNothingBeforeItsFirstInterval) {
    auto& counter = Make("Fps");
    auto& text = counter.AddComponent<engine::Text>();
    counter.AddComponent<game::FPScount>().updateInterval = 0.5f;
    // 29 frames are about 0.483 s, short of the 0.5 s interval; two more make 0.517 s and bring
    // the first figure.
    StepFrames(29);
    EXPECT_EQ(text.text, "");
    StepFrames(2);
    EXPECT_EQ(text.text, "60.00 FPS");
    engine::Time::SetTimeScale(0);  // paused: no figure of 0 / 0
    StepFrames(60);
    EXPECT_EQ(text.text, "60.00 FPS");
}

TEST_F(SceneBehavioursTest, FrameRateCountWritesTheSmoothedRateOnlyWhenItChanges) {
    auto& text = Make("Rate").AddComponent<engine::Text>();
    // The text belongs to another object, so the counter writes through this reference.
    Make("Counter").AddComponent<game::FrameRateCount>()._text = text;
    StepFrames(10);
    EXPECT_EQ(text.text.substr(0, 2), "60");
    text.text = "unchanged";  // a steady clock shows the same figure: no new text
    StepFrames(5);
    EXPECT_EQ(text.text, "unchanged");
    frameTime = 1.0f / 30;  // slower frames move the figure towards 30
    StepFrames(1);
    EXPECT_NE(text.text, "unchanged");
    // stof reads the leading number and ignores whatever follows it. The rate is smoothed, so one
    // slow frame pulls it below 60 without a jump to 30.
    EXPECT_LT(std::stof(text.text), 60.0f);
}

// ---- canvas camera ----

TEST_F(SceneBehavioursTest, CanvasesUseTheCameraOnlyInSceneFive) {
    // The same content for each scene, so the index is the one thing that can make the canvases
    // differ.
    auto build = [](engine::Engine& e) {
        auto& camera = e.CreateGameObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<engine::Camera>();
        auto& ui = e.CreateGameObject("Canvas");
        ui.AddComponent<engine::Canvas>();
        ui.AddComponent<game::MyUICameraSettings>().cam = camera.GetComponent<engine::Camera>();
    };
    for (int i = 0; i < 7; ++i) eng().scenes().AddScene("Scene" + std::to_string(i), build);
    // The first scene, then 5 with its direct neighbours, which catches a comparison that is off
    // by one.
    for (int index : {0, 4, 5, 6}) {
        eng().scenes().LoadNow(index);
        StepFrames(2);
        // Looked up after each load, since the canvas of the previous scene is no longer the one
        // to check.
        auto canvas = eng().Find("Canvas")->GetComponent<engine::Canvas>();
        EXPECT_EQ(canvas->renderMode, index == 5 ? engine::RenderMode::ScreenSpaceCamera
                                                 : engine::RenderMode::ScreenSpaceOverlay)
            << "scene " << index;
        if (index == 5) {
            EXPECT_TRUE(canvas->worldCamera);
        }
    }
}

// ---- menu soldier ----

TEST_F(SceneBehavioursTest, MenuSoldierLoopsItsPoseAndUndoesAPause) {
    auto& soldier = Make("MenuSoldier");
    auto& animation = soldier.AddComponent<engine::Animation>();
    animation.AddClip(
        std::make_shared<engine::AnimationClip>(game::SoldierMainMenu::kIdleClip, 1.0f));
    // Keeps the component from starting by itself, so that playing is the work of SoldierMainMenu.
    animation.playAutomatically = false;
    soldier.AddComponent<game::SoldierMainMenu>().anim = animation;
    StepFrames(1);
    EXPECT_TRUE(animation.IsPlaying(game::SoldierMainMenu::kIdleClip));
    // At 1.2 times the speed the 1 s clip lasts about 0.83 s.
    EXPECT_FLOAT_EQ(animation.State(game::SoldierMainMenu::kIdleClip).speed, 1.2f);
    engine::Time::SetTimeScale(0);
    StepFrames(1);
    // The pause is undone within a single frame; otherwise the time stepped next would not move
    // the animation.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Long enough for two full runs of about 0.83 s, so the clip has to be started again more than
    // once.
    StepSeconds(2);  // the Once clip ran out and was started again
    EXPECT_TRUE(animation.IsPlaying(game::SoldierMainMenu::kIdleClip));
}

// ---- volumes ----

TEST_F(SceneBehavioursTest, MusicFollowsTheSettingEveryFrameAndSoundTakesItOnce) {
    game::DataCentre::MUSIC = 0.4f;
    game::DataCentre::SOUND = 0.3f;
    auto& music = Make("Music").AddComponent<engine::AudioSource>();
    music.gameObject().AddComponent<game::BGMUSICScript>();
    auto& sound = Make("Sound").AddComponent<engine::AudioSource>();
    sound.gameObject().AddComponent<game::SOUNDScript>();
    StepFrames(1);
    EXPECT_FLOAT_EQ(music.volume, 0.4f);
    EXPECT_FLOAT_EQ(sound.volume, 0.3f);
    // Both settings change after the first frame. The music must follow, while the sound keeps the
    // 0.3 it took when it started.
    game::DataCentre::MUSIC = 0.9f;
    game::DataCentre::SOUND = 0.8f;
    StepFrames(1);
    EXPECT_FLOAT_EQ(music.volume, 0.9f);
    EXPECT_FLOAT_EQ(sound.volume, 0.3f);
}

}  // namespace
