// The player rig's armoury: nine distinct weapons in the inventory's slots, owned by what the
// shop equipped, and a launcher's rocket that blows up at a wall.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/explosions.h"
#include "game/player/firearm_members.h"
#include "game/player/firearms.h"
#include "game/player/look.h"
#include "game/player/projectiles.h"
#include "game/player/scope.h"
#include "game/player/weapon_inventory.h"
#include "game/progress/data_centre.h"
#include "game/scenes/level_pickups.h"
#include "game/scenes/player_rig.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

// Builds the complete player rig from a chosen set of equipped weapons. DataCentre is static, so
// it is reset before and after each test.
class ArmouryTest : public testing_support::EngineTest {
  protected:
    ArmouryTest() { DataCentre::ResetToInitialValues(); }
    ~ArmouryTest() override { DataCentre::ResetToInitialValues(); }

    // The shop's flags go through the preference file, as the inventory loads them itself.
    weaponselector& BuildWithEquipped(std::array<int, 3> pistols, std::array<int, 3> shotguns,
                                      std::array<int, 3> launchers) {
        // Each array holds one flag per model of its kind, 1 for equipped and 0 for not.
        DataCentre::PistolEquiped = pistols;
        DataCentre::ShotGunEquiped = shotguns;
        DataCentre::RocketLauncherEquiped = launchers;
        DataCentre::Save();
        // Wipes the values just saved, so a rig that ends up with the right weapons must have read
        // them from the file.
        DataCentre::ResetToInitialValues();
        // Holds back Awake until the scope ends on return. By then BuildPlayerRig has wired its
        // fields, so no component wakes up half connected.
        Engine::BuildScope build(eng());
        auto& player = eng().CreateGameObject("playerController");
        player.SetTag("Player");
        auto& camera = eng().CreateGameObject("Main Camera", &player.transform());
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        camera.AddComponent<camerarotate>();
        return BuildPlayerRig(eng(), player, camera, nullptr);
    }
};

TEST_F(ArmouryTest, NineDistinctWeaponsThreeOfEachKindInSlotOrder) {
    weaponselector& inventory = BuildWithEquipped({1, 0, 0}, {1, 0, 0}, {0, 0, 0});
    ASSERT_EQ(inventory.Weapons.size(), 9u);
    std::set<std::string> names;
    // Sets drop duplicates, so a set as large as the number of weapons put into it proves that
    // they all differ. Two pistols with equal clips would leave pistolClips at 2 instead of 3.
    std::set<int> pistolClips, shotgunPellets, launcherReserves;
    std::set<float> fireLengths;
    for (std::size_t slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(inventory.Weapons.at(slot));
        GameObject& weapon = *inventory.Weapons.at(slot);
        names.insert(weapon.name());
        // Found through the common Firearm type, so the sound and animation checks cover all three
        // kinds before the branches below look at each kind's own parts.
        auto gun = weapon.GetComponent<Firearm>();
        ASSERT_TRUE(gun);
        EXPECT_TRUE(gun->fireSound);
        EXPECT_TRUE(gun->readyAnim);
        ASSERT_TRUE(gun->fireAnim);
        fireLengths.insert(gun->fireAnim->length());
        // Slots 0 to 2 hold pistols, 3 to 5 shotguns and 6 to 8 launchers.
        if (slot < 3) {
            auto pistol = weapon.GetComponent<genericShooter>();
            ASSERT_TRUE(pistol);
            EXPECT_TRUE(pistol->reloadAnim);
            EXPECT_TRUE(pistol->clipShell);
            pistolClips.insert(pistol->currentammo);
        } else if (slot < 6) {
            auto pump = weapon.GetComponent<shotgun>();
            ASSERT_TRUE(pump);
            EXPECT_TRUE(pump->pumpAnim && pump->reloadonceAnim);
            shotgunPellets.insert(pump->projectilecount);
        } else {
            auto launcher = weapon.GetComponent<RPG>();
            ASSERT_TRUE(launcher);
            EXPECT_TRUE(launcher->projectile);
            EXPECT_TRUE(launcher->rocket && launcher->projectilePos && launcher->reloadAnim);
            launcherReserves.insert(launcher->ammo);
        }
    }
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(pistolClips.size(), 3u);
    EXPECT_EQ(shotgunPellets.size(), 3u);
    EXPECT_EQ(launcherReserves.size(), 3u);
    EXPECT_EQ(fireLengths.size(), 9u);
}

TEST_F(ArmouryTest, TheShopsEquippedFlagsDecideWhichSlotsAreOwned) {
    struct Case {
        std::array<int, 3> pistols, shotguns, launchers;
        std::vector<bool> owned;
    };
    // The expected slot is three times the kind plus the model's index. In the second case pistol
    // 1 gives slot 1, shotgun 2 gives 3 + 2 = 5 and launcher 0 gives 6. The last case owns nothing
    // at all.
    const Case cases[] = {
        {{1, 0, 0},
         {1, 0, 0},
         {0, 0, 0},
         {true, false, false, true, false, false, false, false, false}},
        {{0, 1, 0},
         {0, 0, 1},
         {1, 0, 0},
         {false, true, false, false, false, true, true, false, false}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, std::vector<bool>(9, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.owned));
        weaponselector& inventory = BuildWithEquipped(c.pistols, c.shotguns, c.launchers);
        // Time for the inventory to load its flags and draw its first weapon.
        StepSeconds(0.6);
        EXPECT_EQ(inventory.HaveWeapons, c.owned);
        // The start draws slot 3 whether owned or not.
        EXPECT_TRUE(inventory.Weapons.at(3)->activeSelf());
        // Removes this case's inventory, and the frame after lets the removal go through before
        // the next case builds another.
        Destroy(inventory.gameObject());
        StepFrames(1);
    }
}

TEST_F(ArmouryTest, ALaunchersRocketExplodesOnTheNearSideOfAThinWall) {
    weaponselector& inventory = BuildWithEquipped({0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    auto& wall = eng().CreateGameObject("wall");
    wall.transform().SetPosition({0, 1.5f, 40});
    // The wall is 0.5 thick around z = 40, so its near face is at 39.75. A blast between 38 and 40
    // is on the near side, while a rocket that slipped through between two steps would explode
    // beyond or not at all.
    wall.AddComponent<BoxCollider>().size = {10, 10, 0.5f};
    auto launcher = inventory.Weapons.at(6)->GetComponent<RPG>();
    ASSERT_TRUE(launcher);
    // The launcher's projectile is spawned by hand, so ammunition, input and the fire animation
    // play no part. It starts at the wall's height and faces along +Z.
    GameObject* rocketShot =
        Instantiate(launcher->projectile, {0, 1.5f, 0}, Quaternion::identity());
    ASSERT_NE(rocketShot, nullptr);
    ASSERT_TRUE(rocketShot->GetComponent<rocket>());
    StepSeconds(1.5);
    Ref<GameObject> blast = GameObject::Find("RocketLauncherExplosion");
    ASSERT_TRUE(blast);
    EXPECT_LT(blast->transform().position().z, 40);
    EXPECT_GT(blast->transform().position().z, 38);
    auto force = blast->GetComponent<explosionForce>();
    ASSERT_TRUE(force);
    EXPECT_FLOAT_EQ(force->damage, 150);
}

// An unknown kind never gets this far: the map loader refuses it.
TEST_F(ArmouryTest, PickupsArePlacedByKindAndNumberedThrough) {
    // The number in each name is the position in this list and not a count per kind, which is why
    // the only grenade is GrenadePickup1 and the only weapon WeaponPickup2. For ammunition the two
    // values after the position are the weapon slot and the rounds.
    PlacePickups(eng(), {{PickupKind::Ammunition, {1, 0, 2}, 6, 3},
                         {PickupKind::Grenade, {2, 0, 2}},
                         {PickupKind::Weapon, {3, 0, 2}, 7}});
    Ref<GameObject> ammo = GameObject::Find("AmmoPickup0");
    ASSERT_TRUE(ammo);
    auto clip = ammo->GetComponent<TriggerClip>();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->weaponNumber, 6);
    EXPECT_EQ(clip->ammo, 3);
    EXPECT_EQ(ammo->transform().position(), (Vector3{1, 0, 2}));
    // The box must be a trigger, or the player would bump into the pickup instead of walking
    // through it.
    EXPECT_TRUE(ammo->GetComponent<BoxCollider>()->isTrigger);
    Ref<GameObject> grenades = GameObject::Find("GrenadePickup1");
    ASSERT_TRUE(grenades);
    EXPECT_TRUE(grenades->GetComponent<grenadepickup>());
    Ref<GameObject> weapon = GameObject::Find("WeaponPickup2");
    ASSERT_TRUE(weapon);
    EXPECT_EQ(weapon->GetComponent<TriggerWeapon>()->weaponNumber, 7);
}

// The held weapons are drawn by a camera of their own on top of the world's, which leaves them
// out: a gun against a wall is never cut by it.
TEST_F(ArmouryTest, TheWeaponCameraAloneDrawsTheHeldWeaponsOverTheWorld) {
    weaponselector& inventory = BuildWithEquipped({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    StepFrames(1);
    Ref<Camera> world = Camera::main();
    ASSERT_TRUE(world);
    // The weapon camera is looked up as a child of the main one, so it follows the player's view
    // without code of its own.
    Transform* found = world->transform().Find(kWeaponCameraName);
    ASSERT_NE(found, nullptr);
    Ref<Camera> weapon = found->gameObject().GetComponent<Camera>();
    ASSERT_TRUE(weapon);
    // The camera with the greater depth draws later. Clearing only the depth buffer keeps the
    // world's picture but drops its distances, so a gun is drawn whole even where it reaches into
    // a wall.
    EXPECT_GT(weapon->depth, world->depth);
    EXPECT_EQ(weapon->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(weapon->cullingMask, 1 << kLayerWeapon);
    // The two masks have to exclude each other on this layer; with the bit left in the world's
    // mask the guns would be drawn twice and be cut by walls in the first pass.
    EXPECT_EQ(world->cullingMask & (1 << kLayerWeapon), 0);
    EXPECT_NE(world->cullingMask & 1, 0) << "the world camera still draws the world";
    EXPECT_EQ(LayerMask::NameToLayer("weapon"), kLayerWeapon);
    EXPECT_EQ(Camera::main(), world) << "the weapon camera is not the main one";

    // Every piece of every gun and hand, drawn or put away, is on the weapon layer.
    const auto pieces = world->gameObject().GetComponentsInChildren<MeshRenderer>(true);
    // Guards the loop below, which would pass without checking anything if the search came back
    // empty.
    EXPECT_GT(pieces.size(), 40u);
    for (const auto& piece : pieces) EXPECT_EQ(piece->gameObject().layer(), kLayerWeapon);

    // The rail scope hides the gun while scoped by switching the weapon camera off.
    Ref<RailScope> rail = inventory.Weapons.at(2)->GetComponent<RailScope>();
    ASSERT_TRUE(rail);
    // The scope holds the camera's object and not the Camera component, so it must be this very
    // object for the switch to hide the guns.
    EXPECT_EQ(rail->weaponCamera.get(), &found->gameObject());
}

}  // namespace
