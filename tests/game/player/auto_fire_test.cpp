// Auto fire: with the player's AUTOFIRING on, "Fire1" is held exactly while the first thing on
// the ray firer's axis belongs to an enemy; and in the proving ground a real gun shoots a target
// dummy put in front of the player, but not with auto fire off.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "game/enemies/damage_receivers.h"
#include "game/player/auto_fire.h"
#include "game/player/ray_firer.h"
#include "game/progress/data_centre.h"
#include "game/scenes/build_list.h"
#include "game/scenes/enemy_templates.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::DataCentre;

class AutoFireTest : public testing_support::EngineTest {
  protected:
    AutoFireTest() { DataCentre::ResetToInitialValues(); }
    ~AutoFireTest() override { DataCentre::ResetToInitialValues(); }

    // An eye at the origin looking along +Z with the auto fire on its player.
    void BuildEye() {
        eye_ = &eng().CreateGameObject("Eye");
        auto& firer = eye_->AddComponent<game::raycastfire>();
        firer.range = 50;
        eng().CreateGameObject("Player").AddComponent<game::AutoFire>().rayfirer = firer;
    }
    // A box at `z` ahead; an enemy when it has a damage pool above its collider.
    GameObject& Box(const std::string& name, float z, bool enemy) {
        auto& root = eng().CreateGameObject(name);
        root.transform().SetPosition({0, 0, z});
        if (enemy) root.AddComponent<game::DamageManager>();
        auto& part = eng().CreateGameObject(name + "Part", &root.transform());
        part.AddComponent<engine::BoxCollider>(Vector3{1, 1, 1});
        return root;
    }
    bool FireHeld() { return eng().input().GetButton("Fire1"); }

    GameObject* eye_ = nullptr;
};

TEST_F(AutoFireTest, HoldsFireOnlyWhileAnEnemyIsUnderTheCrosshair) {
    struct Case {
        const char* what;
        bool autofiring;
        bool enemyAhead;
        bool wallInFront;
        bool turnedAway;
        bool fires;
    } cases[] = {
        {"enemy ahead", true, true, false, false, true},
        {"auto fire off", false, true, false, false, false},
        {"a box that is no enemy", true, false, false, false, false},
        {"enemy behind a wall", true, true, true, false, false},
        {"looking away from the enemy", true, true, false, true, false},
    };
    eng().scenes().AddScene("Range", [](engine::Engine&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng().scenes().LoadNow(eng().scenes().IndexOf("Range"));
        DataCentre::AUTOFIRING = c.autofiring;
        BuildEye();
        Box("Target", 10, c.enemyAhead);
        if (c.wallInFront) Box("Wall", 5, false);
        if (c.turnedAway) eye_->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
        StepFrames(3);
        EXPECT_EQ(FireHeld(), c.fires);
    }
}

TEST_F(AutoFireTest, LetsGoWhenTheEnemyLeavesTheCrosshairOrTheSettingGoesOff) {
    BuildEye();
    GameObject& target = Box("Target", 10, true);
    StepFrames(3);
    ASSERT_TRUE(FireHeld());
    target.transform().SetPosition({5, 0, 10});
    StepFrames(3);
    EXPECT_FALSE(FireHeld());
    target.transform().SetPosition({0, 0, 10});
    StepFrames(3);
    ASSERT_TRUE(FireHeld());
    DataCentre::AUTOFIRING = false;
    StepFrames(1);
    EXPECT_FALSE(FireHeld()) << "off at once, not a frame later";
}

// A dummy two metres ahead of the player at its start: the drawn shotgun destroys it.
TEST_F(AutoFireTest, TheDrawnGunShootsADummyAheadOnlyWithAutoFireOn) {
    game::RegisterScenes(eng().scenes());
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        DataCentre::ResetToInitialValues();
        DataCentre::AUTOFIRING = on;
        DataCentre::Save();
        eng().scenes().LoadNow(eng().scenes().IndexOf("ProvingGround"));
        StepFrames(2);
        auto player = eng().Find("playerController");
        ASSERT_TRUE(player);
        const engine::Transform& start = player->transform();
        engine::Ref<GameObject> dummy(engine::Instantiate(game::TargetDummyPrefab(),
                                                          start.position() + start.forward() * 2.5f,
                                                          start.rotation()));
        StepSeconds(3);
        EXPECT_EQ(static_cast<bool>(dummy), !on);
    }
}

}  // namespace
