/*
 * Checks how hitpoints become the health number on the HUD, and what a hit does to the camera, the
 * hurt sounds and the pain overlay. The fixture wires a player with a camera, two audio sources
 * and an overlay, but no HUD, which AddHud supplies when a test needs one. Damage takes effect
 * within the call, while health, HUD text and overlay catch up when a frame is stepped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using game::camerarotate;
using game::HudMenuController;
using game::playercontroller;

// Builds a silent clip at 100 samples per second, so 0.4 seconds gives 40 zeros: enough for
// isPlaying to be observed without loading an asset.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds) {
    return std::make_shared<AudioClip>(
        name, 100, 1, std::vector<float>(static_cast<std::size_t>(seconds * 100), 0));
}

class PlayerHealthTest : public testing_support::EngineTest {
  protected:
    PlayerHealthTest() {
        player = &eng().CreateGameObject("playerController");
        player->SetTag("Player");
        auto& camera = eng().CreateGameObject("Main Camera", &player->transform());
        look = &camera.AddComponent<camerarotate>();
        // This source carries the movement loop and the second one the hurt sounds; a hurt sound
        // is allowed only while the loop is not playing. Neither may start by itself, or the
        // isPlaying checks would mean nothing.
        loopSource = &player->AddComponent<AudioSource>();
        loopSource->playOnAwake = false;
        oneShotSource = &player->AddComponent<AudioSource>();
        oneShotSource->playOnAwake = false;
        overlay = &eng().CreateGameObject("Pain").AddComponent<RawImage>();

        body = &player->AddComponent<playercontroller>();
        body->mycamera = camera;
        body->recoilCamera = camera;
        body->myAudioSource = *loopSource;
        body->myAudioSource2 = *oneShotSource;
        body->painflashtexture = *overlay;
        body->hurtsounds = {Clip("hurt_1", 0.4f), Clip("hurt_2", 0.4f), Clip("hurt_3", 0.4f)};
    }

    // The player is not told about the HUD but finds it in a later frame, so step at least one
    // before reading the text.
    Text& AddHud() {
        auto& hud = eng().CreateGameObject("HUD").AddComponent<HudMenuController>();
        auto& text = eng().CreateGameObject("HealthText").AddComponent<Text>();
        hud.HealthText = text;
        return text;
    }

    GameObject* player;
    camerarotate* look;
    AudioSource* loopSource;
    AudioSource* oneShotSource;
    RawImage* overlay;
    playercontroller* body;
};

TEST_F(PlayerHealthTest, HealthIsHitpointsOverTenRoundedHalfToEvenOnTheHud) {
    struct Case {
        float hitpoints;
        float health;
        const char* text;
    };
    // Halves go to the even neighbour: 1005 / 10 = 100.5 gives 100, 1015 gives 101.5 and so 102,
    // 875 gives 87.5 and so 88. -4 rounds to zero and must print without a minus sign.
    const Case cases[] = {{1000, 100, "100"}, {4, 0, "0"},     {-10, -1, "-1"}, {1005, 100, "100"},
                          {1015, 102, "102"}, {875, 88, "88"}, {-4, 0, "0"},    {-30, -3, "-3"}};
    Text& text = AddHud();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitpoints);
        body->hitpoints = c.hitpoints;
        StepFrames(1);
        EXPECT_FLOAT_EQ(body->health, c.health);
        EXPECT_EQ(text.text, c.text);
        EXPECT_TRUE(body->healthtext);
    }
}

TEST_F(PlayerHealthTest, HealthTextIsWrittenOnceAHudAppears) {
    body->hitpoints = 640;
    StepFrames(3);
    EXPECT_FLOAT_EQ(body->health, 64);
    EXPECT_FALSE(body->hudMenuController);
    Text& text = AddHud();
    StepFrames(1);
    EXPECT_TRUE(body->hudMenuController);
    EXPECT_EQ(text.text, "64");
}

TEST_F(PlayerHealthTest, DamageKicksTheCameraBySixteenthOfTheAmount) {
    StepFrames(1);
    const float before = look->rotationY;
    // 160 / 16 = 10, and 10 x 20 / 60 is about 3.33 degrees. No frame is stepped, so kick and loss
    // must both be in place when the message returns.
    player->SendMessage("Damage", 160.0f);
    // "dorecoil" 10: the pitch rises by frame time x 10 x 20.
    EXPECT_NEAR(look->rotationY - before, frameTime * 10 * 20, 1e-4f);
    EXPECT_FLOAT_EQ(body->hitpoints, 840);
}

TEST_F(PlayerHealthTest, HurtSoundsNeverRepeatBackToBack) {
    StepFrames(1);
    std::set<std::string> heard;
    std::string previous;
    // The played clip moves to slot 0 and the next pick comes from the other slots, so two hits in
    // a row differ. 40 hits leave ample room for all three clips to be heard.
    for (int i = 0; i < 40; ++i) {
        body->Damage(1);
        ASSERT_TRUE(oneShotSource->clip());
        const std::string now = oneShotSource->clip()->name();
        EXPECT_NE(now, previous) << "hit " << i;
        EXPECT_TRUE(oneShotSource->isPlaying());
        EXPECT_GE(oneShotSource->pitch, 0.9f);
        EXPECT_LE(oneShotSource->pitch, 1.0f);
        EXPECT_EQ(body->hurtsounds.at(0)->name(), now);  // slot 0 keeps the last one
        heard.insert(now);
        previous = now;
        StepFrames(1);
    }
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(body->hitpoints, 960);
}

TEST_F(PlayerHealthTest, HurtSoundIsSkippedWhileMovingOrBelowZeroButDamageLands) {
    enum class Loop { Silent, Playing, Paused };
    struct Case {
        Loop loop;
        float hitpoints;
        bool sounds;
    };
    const Case cases[] = {{Loop::Silent, 1000, true},
                          {Loop::Playing, 1000, false},
                          {Loop::Paused, 1000, true},  // standing still pauses the loop
                          {Loop::Silent, 0, true},
                          {Loop::Silent, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.loop) << " at " << c.hitpoints);
        // Clears what the previous row left, so a clip or a playing source afterwards can only
        // come from this hit.
        oneShotSource->Stop();
        oneShotSource->SetClip(nullptr);
        loopSource->Stop();
        loopSource->SetClip(Clip("walk", 2));
        loopSource->loop = true;
        if (c.loop != Loop::Silent) loopSource->Play();
        if (c.loop == Loop::Paused) loopSource->Pause();
        StepFrames(1);
        body->hitpoints = c.hitpoints;
        // The sound is decided on the hitpoints before the loss: the row at 0 still sounds
        // although it ends at -50.
        body->Damage(50);
        EXPECT_EQ(oneShotSource->isPlaying(), c.sounds);
        EXPECT_EQ(static_cast<bool>(oneShotSource->clip()), c.sounds);
        EXPECT_FLOAT_EQ(body->hitpoints, c.hitpoints - 50);
    }
}

TEST_F(PlayerHealthTest, TooFewHurtSoundsOnlySkipTheSound) {
    // With slot 0 held back for the last clip, a single clip leaves nothing to choose from.
    body->hurtsounds.resize(1);
    StepFrames(1);
    body->Damage(10);
    EXPECT_FALSE(oneShotSource->isPlaying());
    EXPECT_FLOAT_EQ(body->hitpoints, 990);
}

TEST_F(PlayerHealthTest, PainOverlayFadesTowardsTheDamageTaken) {
    StepFrames(1);
    EXPECT_FLOAT_EQ(overlay->GetAlpha(), 0);  // invisible at once on the first frame
    for (float hitpoints : {250.0f, 900.0f, 0.0f, 1000.0f}) {
        SCOPED_TRACE(hitpoints);
        // 250 hitpoints aim at an alpha of 0.75, 900 at 0.1, 0 at 1 and 1000 at 0, so the fade is
        // followed in both directions.
        const float target = 1 - hitpoints / 1000;
        body->hitpoints = hitpoints;
        StepFrames(1);
        EXPECT_GT(std::abs(overlay->GetAlpha() - target), 0.01f);  // it fades in, no jump
        StepSeconds(3);
        EXPECT_NEAR(overlay->GetAlpha(), target, 0.01f);
    }
}

}  // namespace
