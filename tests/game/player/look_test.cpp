/*
 * Turns mouse input into expected look angles and checks the sensitivity slider that scales that
 * input. The first fixture puts yaw on a body and pitch on a camera parented to it; its tests set
 * axes, step frames and read the angles back. Zoom comes from the static GameMaster::isZooming, so
 * the fixture clears it before and after each test. The second fixture clears KeyValueStore in the
 * same way, because saved settings outlive a single test.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/level/game_master.h"
#include "game/player/look.h"
#include "game/player/look_sensitivity.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::camerarotate;
using game::GameMaster;
using game::playerrotate;

class LookTest : public testing_support::EngineTest {
  protected:
    LookTest() {
        GameMaster::isZooming = false;
        body = &eng().CreateGameObject("playerController");
        yaw = &body->AddComponent<playerrotate>();
        // As a child of the body the camera inherits the yaw, and its own local rotation holds the
        // pitch alone. Tests therefore read yaw from the body and pitch from rotationY.
        cam = &eng().CreateGameObject("Camera", &body->transform());
        pitch = &cam->AddComponent<camerarotate>();
    }
    ~LookTest() override { GameMaster::isZooming = false; }

    GameObject* body;
    GameObject* cam;
    playerrotate* yaw;
    camerarotate* pitch;
};

struct RateCase {
    bool zoomed;
    bool aim;
    float yawPerSecond;
    float pitchPerSecond;
};

TEST_F(LookTest, TurnRatesFollowAimAndZoom) {
    const RateCase cases[] = {{false, true, 72, 75},
                              {false, false, 43.2f, 75},
                              {true, true, 15, 12.5f},
                              {true, false, 9, 7.5f}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoomed " << c.zoomed << " aim " << c.aim);
        // Each row restarts from zero. Pitch carried over from the row before would run into the
        // 70 degree limit during the second that is measured.
        body->transform().SetLocalRotation(Quaternion::identity());
        pitch->rotationY = 0;
        GameMaster::isZooming = c.zoomed;
        if (c.aim)
            input().PressButton("Aim");
        else
            input().ReleaseButton("Aim");
        // Half deflection keeps the fastest pitch, 75 x 0.5 = 37.5 degrees, below the 70 degree
        // limit; a full axis would measure the limit instead of the rate.
        input().SetAxis("Mouse X", 0.5f);
        input().SetAxis("Mouse Y", 0.5f);
        StepFrames(1);  // Start
        float yaw0 = body->transform().localEulerAngles().y;
        float pitch0 = pitch->rotationY;
        StepFrames(60);  // one second at 60 frames per second
        EXPECT_NEAR(body->transform().localEulerAngles().y - yaw0, c.yawPerSecond * 0.5f, 0.05f);
        EXPECT_NEAR(pitch->rotationY - pitch0, c.pitchPerSecond * 0.5f, 0.05f);
    }
}

TEST_F(LookTest, PitchIsClampedAndAppliedAsNoseUpRotation) {
    input().SetAxis("Mouse Y", 1);
    StepFrames(120);  // 150 degrees asked, 70 allowed
    EXPECT_FLOAT_EQ(pitch->rotationY, 70);
    // Looking up is a negative X rotation: the camera's forward points upwards.
    EXPECT_GT(cam->transform().forward().y, 0.9f);
    input().SetAxis("Mouse Y", -1);
    // Four seconds at 75 degrees per second ask for 300 degrees, well over the 140 between the two
    // limits.
    StepFrames(240);
    EXPECT_FLOAT_EQ(pitch->rotationY, -70);
}

TEST_F(LookTest, RecoilAtTheLimitIsLost) {
    pitch->rotationY = 70;
    StepFrames(1);
    // At 60 frames per second the kick is 3 x 20 / 60 = 1 degree, so the pitch stands at 71 until
    // the next frame clamps it.
    pitch->dorecoil(3);
    EXPECT_GT(pitch->rotationY, 70);  // not clamped at once
    StepFrames(1);
    EXPECT_FLOAT_EQ(pitch->rotationY, 70);
}

TEST_F(LookTest, RecoilKickStaysAndScalesWithFrameTime) {
    StepFrames(1);
    cam->SendMessage("dorecoil", 3.0f);
    EXPECT_NEAR(pitch->rotationY, frameTime * 3 * 20, 1e-4f);
    StepFrames(30);
    EXPECT_NEAR(pitch->rotationY, frameTime * 3 * 20, 1e-4f);  // nothing springs back
}

TEST_F(LookTest, BackKeyTogglesStop) {
    StepFrames(1);
    input().PressKey(KeyCode::Escape);
    StepFrames(1);
    EXPECT_TRUE(pitch->stop);
    // The toggle belongs to the press: further frames without a new one must not flip stop back.
    StepFrames(3);
    EXPECT_TRUE(pitch->stop);
    input().PressKey(KeyCode::Escape);
    StepFrames(1);
    EXPECT_FALSE(pitch->stop);
}

// The fields are set before the first frame, which overwrites the sensitivity values with fixed
// numbers and keeps the limits. The 75 degrees asked in one second stop at 20, then 150 asked
// downwards stop at -30.
TEST_F(LookTest, SceneValuesYieldToForcedOnesButPitchLimitsStay) {
    pitch->normalSens = 99;
    pitch->speed = 99;
    pitch->smooth = 99;
    yaw->normalSens = 99;
    yaw->speed = 99;
    pitch->minimumY = -30;
    pitch->maximumY = 20;
    input().SetAxis("Mouse Y", 1);
    StepFrames(60);
    EXPECT_FLOAT_EQ(pitch->rotationY, 20);
    EXPECT_FLOAT_EQ(pitch->normalSens, 10);
    EXPECT_FLOAT_EQ(pitch->speed, 1.5f);
    EXPECT_FLOAT_EQ(pitch->smooth, 5);
    EXPECT_FLOAT_EQ(yaw->normalSens, 6);
    EXPECT_FLOAT_EQ(yaw->speed, 1.44f);
    input().SetAxis("Mouse Y", -1);
    StepFrames(120);
    EXPECT_FLOAT_EQ(pitch->rotationY, -30);
}

TEST_F(LookTest, ZoomChangesRatesFromTheNextFrameWithoutAJump) {
    input().SetAxis("Mouse X", 1);
    input().SetAxis("Mouse Y", 1);
    StepFrames(10);
    const float yaw0 = body->transform().localEulerAngles().y;
    const float pitch0 = pitch->rotationY;
    // The next frame must add only the zoomed step, 9 / 60 = 0.15 degrees of yaw and 0.125 of
    // pitch, instead of 0.72 and 1.25 unzoomed.
    GameMaster::isZooming = true;
    StepFrames(1);
    // One zoomed frame: 9 and 7.5 degrees per second of yaw and pitch.
    EXPECT_NEAR(body->transform().localEulerAngles().y - yaw0, 9 * frameTime, 1e-3f);
    EXPECT_NEAR(pitch->rotationY - pitch0, 7.5f * frameTime, 1e-4f);
    EXPECT_NEAR(cam->transform().localEulerAngles().x, 360 - pitch->rotationY, 1e-2f);
}

}  // namespace

namespace {

using game::LookSensitivitySlider;

// A look sensitivity slider built like the pause screen's, on an object that starts inactive.
class LookSensitivityTest : public testing_support::EngineTest {
  protected:
    LookSensitivityTest() {
        KeyValueStore::Forget();
        panel = &eng().CreateGameObject("Panel");
        // Switched off before the children are added, so the fields can be wired and a test can
        // choose lookSensitivity before activation, when the slider takes that value over.
        panel->SetActive(false);
        auto& sliderObject = eng().CreateGameObject("LookSensitivitySlider", &panel->transform());
        sliderObject.AddComponent<RectTransform>();
        slider = &sliderObject.AddComponent<Slider>();
        control = &sliderObject.AddComponent<LookSensitivitySlider>();
        control->slider = *slider;
        label = &eng()
                     .CreateGameObject("LookSensitivityText", &panel->transform())
                     .AddComponent<Text>();
        control->label = *label;
    }
    ~LookSensitivityTest() override { KeyValueStore::Forget(); }

    GameObject* panel;
    Slider* slider;
    LookSensitivitySlider* control;
    Text* label;
};

TEST_F(LookSensitivityTest, SliderSnapsToTenthsSetsTheInputAndKeepsIt) {
    eng().input().lookSensitivity = 2.34f;
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(slider->value(), 2.34f);  // opens on the setting in force
    EXPECT_EQ(label->text, "Look sensitivity: 2.3");

    struct Case {
        float moved;
        float applied;
        const char* text;
        int kept;
    };
    // The stored number is the applied value in hundredths: 1.46 snaps to 1.5 and is kept as 150.
    // Moves outside the range end at 0.2 or 3, and handle, label and store all follow the
    // corrected value.
    const Case cases[] = {
        {1.46f, 1.5f, "Look sensitivity: 1.5", 150},
        {0.01f, 0.2f, "Look sensitivity: 0.2", 20},  // the slider's own floor
        {9, 3, "Look sensitivity: 3.0", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        slider->SetValue(c.moved);
        EXPECT_FLOAT_EQ(eng().input().lookSensitivity, c.applied);
        EXPECT_FLOAT_EQ(slider->value(), c.applied);
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(KeyValueStore::GetInt(LookSensitivitySlider::kStoreKey), c.kept);
    }
}

TEST_F(LookSensitivityTest, SavedSettingIsAppliedWithinRange) {
    eng().input().lookSensitivity = 1.7f;
    LookSensitivitySlider::ApplySaved(eng());
    EXPECT_FLOAT_EQ(eng().input().lookSensitivity, 1.7f);  // nothing saved: left alone

    // Stored hundredths are divided by 100 and clamped: 80 gives 0.8, 100000 would be 1000 and
    // becomes 3, -5 would be -0.05 and becomes 0.2.
    const std::pair<int, float> cases[] = {{80, 0.8f}, {100000, 3}, {-5, 0.2f}};
    for (auto [kept, applied] : cases) {
        KeyValueStore::SetInt(LookSensitivitySlider::kStoreKey, kept);
        LookSensitivitySlider::ApplySaved(eng());
        EXPECT_FLOAT_EQ(eng().input().lookSensitivity, applied) << kept;
    }
}

}  // namespace
