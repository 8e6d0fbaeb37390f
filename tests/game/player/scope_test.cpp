// The scopes: "Fire2" toggles the flag and the overlay at once and the view 0.15 s later; a
// scope holding the view wins over the firearm's own easing of the field of view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/render/camera.h"
#include "game/player/firearms.h"
#include "game/player/scope.h"
#include "game/player/weapon_inventory.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

class SightTest : public testing_support::EngineTest {
  protected:
    SightTest() {
        auto& view = eng().CreateGameObject("Main Camera");
        view.SetTag("MainCamera");
        camera = &view.AddComponent<Camera>();
        camera->fieldOfView = 60;
        for (int i = 0; i < 3; ++i) {
            overlays[i] = &eng().CreateGameObject("overlay " + std::to_string(i + 1));
            overlays[i]->SetActive(false);
        }
    }
    // One frame with "Fire2" down; a second press needs a frame without it in between.
    void Press() {
        input().TapButton("Fire2");
        StepFrames(1);
    }
    Scope& ScopeOn(const std::string& weaponName) {
        auto& weapon = eng().CreateGameObject(weaponName);
        auto& scope = weapon.AddComponent<Scope>();
        scope.mainCamera = *camera;
        scope.scopeOverlay1 = *overlays[0];
        scope.scopeOverlay2 = *overlays[1];
        scope.scopeOverlay3 = *overlays[2];
        return scope;
    }
    bool Shown(int overlay) const { return overlays[overlay]->activeSelf(); }

    Camera* camera = nullptr;
    GameObject* overlays[3] = {};
};

TEST_F(SightTest, ScopePicksItsOverlayByNameShowsItAtOnceAndNarrowsTheViewLater) {
    struct Case {
        const char* name;
        int overlay;  // -1: none
    };
    const Case cases[] = {{"Grenade Launcher1", 0},
                          {"Grenade Launcher2", 1},
                          {"Grenade Launcher3", 2},
                          {"Sniper", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scope& scope = ScopeOn(c.name);
        StepFrames(1);
        Press();
        EXPECT_TRUE(scope.isScoped);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(i), i == c.overlay);
        StepFrames(6);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 60);  // not yet
        StepFrames(4);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
        EXPECT_TRUE(scope.HoldsView());

        Press();
        EXPECT_FALSE(scope.isScoped);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i));
        EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
        StepFrames(10);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
        EXPECT_FALSE(scope.HoldsView());
        Destroy(scope.gameObject());
        StepFrames(1);
    }
}

TEST_F(SightTest, OverlaysFilledInAfterTheScopeWokeAreStillTheOnesItsNamePicks) {
    auto& weapon = eng().CreateGameObject("Grenade Launcher3");
    Scope& scope = weapon.AddComponent<Scope>();  // awake before any overlay is set
    scope.mainCamera = *camera;
    StepFrames(1);
    EXPECT_FALSE(scope.overlayInUse());
    scope.scopeOverlay1 = *overlays[0];
    scope.scopeOverlay3 = *overlays[2];
    Press();
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(scope.overlayInUse().get(), overlays[2]);
}

TEST_F(SightTest, TwoPressesWithinTheDelayEndUnscopedAfterABriefNarrowing) {
    Scope& scope = ScopeOn("Grenade Launcher1");
    StepFrames(1);
    Press();
    StepFrames(3);
    Press();  // 4 frames after the first
    EXPECT_FALSE(scope.isScoped);
    EXPECT_FALSE(Shown(0));
    StepFrames(6);  // the scope-in routine ends first and narrows the view anyway
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
    EXPECT_TRUE(Shown(0));
    StepFrames(4);  // then the scope-out routine restores it
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(scope.HoldsView());
}

TEST_F(SightTest, PuttingAScopedWeaponAwayRestoresSixtyButKeepsTheFlag) {
    Scope& scope = ScopeOn("Grenade Launcher2");
    auto& hiding = eng().CreateGameObject("launcher").AddComponent<ScopeGunHide>();
    hiding.mainCamera = *camera;
    hiding.scopeOverlay = *overlays[2];
    StepFrames(1);
    camera->fieldOfView = 50;
    Press();
    StepFrames(10);
    ASSERT_FLOAT_EQ(camera->fieldOfView, 15);
    scope.gameObject().SetActive(false);
    hiding.gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);  // not the 50 the gun-hiding scope saved
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(scope.isScoped);
    EXPECT_TRUE(hiding.isScoped);
    scope.gameObject().SetActive(true);
    Press();  // toggles from the kept state
    EXPECT_FALSE(scope.isScoped);
}

TEST_F(SightTest, GunHidingScopeHidesTheModelAndRestoresTheViewItFound) {
    auto& weapon = eng().CreateGameObject("launcher");
    auto& model = eng().CreateGameObject("model", &weapon.transform());
    auto& scope = weapon.AddComponent<ScopeGunHide>();  // no overlay
    scope.mainCamera = *camera;
    scope.scopeFOV = 25;
    scope.gunmodel = model;
    StepFrames(1);
    camera->fieldOfView = 45;
    Press();
    EXPECT_TRUE(model.activeSelf());
    StepFrames(10);
    EXPECT_FALSE(model.activeSelf());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 25);
    EXPECT_FLOAT_EQ(scope.normalFOV, 45);
    Press();
    StepFrames(10);
    EXPECT_TRUE(model.activeSelf());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
}

TEST_F(SightTest, RailScopeHidesTheWeaponCameraScopesOutAtOnceAndLetsGoWhenPutAway) {
    auto& weaponCamera = eng().CreateGameObject("weapon camera");
    auto& scope = eng().CreateGameObject("rifle").AddComponent<RailScope>();
    scope.mainCamera = *camera;
    scope.weaponCamera = weaponCamera;
    scope.scopeOverlay = *overlays[0];
    StepFrames(1);
    Press();
    EXPECT_TRUE(Shown(0));
    StepFrames(10);
    EXPECT_FALSE(weaponCamera.activeSelf());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
    // Put away scoped: the overlay must not stay over the next weapon; the flag is kept.
    scope.gameObject().SetActive(false);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(weaponCamera.activeSelf());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_TRUE(scope.isScop);
    scope.gameObject().SetActive(true);
    Press();
    EXPECT_FALSE(scope.isScop);
    EXPECT_FALSE(Shown(0));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);

    // In and straight out again: the late scope-in must not leave the view stuck narrowed.
    StepFrames(1);
    Press();
    StepFrames(2);
    Press();
    StepFrames(12);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_TRUE(weaponCamera.activeSelf());
    Press();
    StepFrames(10);
    Press();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
}

TEST_F(SightTest, ScopeTestOnlyTogglesItsAnimatorFlag) {
    auto& go = eng().CreateGameObject("test rig");
    auto& animator = go.AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>();
    controller->AddBool("Test Rotation");
    controller->AddState("Idle");
    animator.SetController(controller);
    auto& test = go.AddComponent<ScopeTest>();
    test.animator = animator;
    StepFrames(1);
    Press();
    EXPECT_TRUE(test.isTestRotation);
    EXPECT_TRUE(animator.GetBool("Test Rotation"));
    StepFrames(1);
    Press();
    EXPECT_FALSE(animator.GetBool("Test Rotation"));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
}

// The firearm eases the main camera towards its own field of view every frame; while the scope
// holds the narrowed view it stays narrowed, and once scoped out the easing takes over again.
TEST_F(SightTest, TheScopedViewHoldsAgainstTheFirearmsEasing) {
    auto& player = eng().CreateGameObject("playerController");
    player.AddComponent<weaponselector>();
    auto& weapon = eng().CreateGameObject("rifle");
    {
        Engine::BuildScope wire(eng());
        weapon.AddComponent<Animation>();
        auto& gun = weapon.AddComponent<genericShooter>();
        gun.player = player;
        gun.normalFOV = 65;
        auto& scope = weapon.AddComponent<Scope>();
        scope.mainCamera = *camera;
    }
    auto gun = weapon.GetComponent<genericShooter>();
    StepSeconds(1);
    EXPECT_GT(camera->fieldOfView, 62);  // easing towards 65
    Press();
    StepSeconds(2);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15);
    Press();
    StepFrames(10);
    EXPECT_NEAR(camera->fieldOfView, 60, 0.5f);
    StepSeconds(2);
    EXPECT_GT(camera->fieldOfView, 64);
    EXPECT_FLOAT_EQ(gun->nextField, 65);
}

}  // namespace
