// The weapon inventory and the firearms: ownership, switching, hiding, texts and pickups;
// fire rate, reloads, empty clicks, aiming, grenades and the revolver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/level/game_master.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/firearm_members.h"
#include "game/player/firearms.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/ray_firer.h"
#include "game/player/weapon_inventory.h"
#include "game/progress/data_centre.h"
#include "game/util/remotebomb.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using namespace game;

// Records the messages the inventory sends to a weapon object.
class WeaponProbe : public Behaviour {
  public:
    int retracts = 0;
    int draws = 0;
    std::vector<int> pickedAmmo;
    // The strings in the message table, not the method names, are what a sent message is matched
    // by, so they must stay as the inventory spells them or the counters stop moving.
    void doRetract() { ++retracts; }
    void doNormal() { ++draws; }
    void pickAmmo(int n) { pickedAmmo.push_back(n); }
    MESSAGE_TABLE(WeaponProbe, Behaviour, Receiver("doRetract", &WeaponProbe::doRetract),
                  Receiver("doNormal", &WeaponProbe::doNormal),
                  Receiver("pickAmmo", &WeaponProbe::pickAmmo))
};

// Remembers the "Damage" it takes.
class DamageCounter : public Behaviour {
  public:
    std::vector<float> damages;
    void Damage(float amount) { damages.push_back(amount); }
    MESSAGE_TABLE(DamageCounter, Behaviour, Receiver("Damage", &DamageCounter::Damage))
};

// Counts "throwstuff" on the grenade hand.
class ThrowProbe : public Behaviour {
  public:
    // Holds the level time of each throw rather than a plain count, so a test can check the gap
    // between throws as well as their number.
    std::vector<float> throws;
    void throwstuff() { throws.push_back(Time::timeSinceLevelLoad()); }
    MESSAGE_TABLE(ThrowProbe, Behaviour, Receiver("throwstuff", &ThrowProbe::throwstuff))
};

// The length is in seconds at speed 1. A gun divides it by its own animation speed, so a 0.22 s
// clip at speed 1.1 plays for 0.2 s.
std::shared_ptr<const AnimationClip> AnimClip(const std::string& name, float length) {
    return std::make_shared<AnimationClip>(name, length);
}

bool Logged(const std::string& fragment) {
    return Log::Contains(fragment);
}

// ---- the inventory ----

class InventoryTest : public testing_support::EngineTest {
  protected:
    // Builds a tagged player with nine weapon slots, the shop settings and the two HUD texts. No
    // frame is stepped in here, so each test chooses when the start-up draw begins.
    InventoryTest() {
        // The shop progress is static and outlives a test, so flags set by an earlier test would
        // change which slots this player owns.
        DataCentre::ResetToInitialValues();
        Engine::BuildScope wire(eng());
        player = &eng().CreateGameObject("playerController");
        player->SetTag("Player");
        inventory = &player->AddComponent<weaponselector>();
        // The slot number is the index in Weapons, in HaveWeapons and in probes alike, so all
        // three must be filled in the same order.
        for (int i = 0; i < 9; ++i) {
            auto& weapon =
                eng().CreateGameObject("weapon " + std::to_string(i), &player->transform());
            probes.push_back(&weapon.AddComponent<WeaponProbe>());
            inventory->Weapons.push_back(weapon);
        }
        player->AddComponent<MyWeaponSettings>();
        auto& hud = eng().CreateGameObject("HUD").AddComponent<HudMenuController>();
        ammoText = &eng().CreateGameObject("AmmoText").AddComponent<Text>();
        grenadeText = &eng().CreateGameObject("GrenadeText").AddComponent<Text>();
        hud.AmmoText = *ammoText;
        hud.grenadeText = *grenadeText;
    }

    // Clears the static progress again, so flags changed by a test here do not reach the suites
    // that run afterwards.
    ~InventoryTest() override { DataCentre::ResetToInitialValues(); }

    // Reads the slot's own flag, which stays as it was while the parent player is deactivated. A
    // slot outside Weapons throws from at() instead of reading past the end.
    bool Active(int slot) const {
        return inventory->Weapons.at(static_cast<std::size_t>(slot))->activeSelf();
    }
    // One frame is enough for the inventory to change currentWeapon, but the models swap half a
    // second later, so callers that check Active must step further.
    void Cycle() {
        input().TapButton("CycleWeapons");
        StepFrames(1);
    }

    GameObject* player = nullptr;
    weaponselector* inventory = nullptr;
    std::vector<WeaponProbe*> probes;
    Text* ammoText = nullptr;
    Text* grenadeText = nullptr;
};

// Walks one timeline: the start-up draw of slot 3, a switch to slot 0, a press that comes too
// early and a press that is accepted. The waits build on each other, so changing one shifts the
// later checks.
TEST_F(InventoryTest, FreshInstallOwnsPistolAndShotgunDrawsSlotThreeAndCyclesThroughSlotZero) {
    StepFrames(1);
    // Slots 0 and 3 are the first pistol and the first shotgun, the two weapons set in the initial
    // progress.
    EXPECT_EQ(inventory->HaveWeapons,
              (std::vector<bool>{true, false, false, true, false, false, false, false, false}));
    EXPECT_EQ(inventory->grenade, 10);
    EXPECT_FALSE(Active(3));  // the start-up draw runs the switch sequence from slot 0
    // One frame plus 0.45 s is still short of the half-second switch, and the next 0.1 s crosses
    // it. The pair of checks brackets the delay without relying on an exact frame.
    StepSeconds(0.45);
    EXPECT_FALSE(Active(3));
    StepSeconds(0.1);
    EXPECT_TRUE(Active(3));
    EXPECT_EQ(probes.at(3)->draws, 1);

    StepSeconds(1.6);  // past the first select interval
    Cycle();
    EXPECT_EQ(inventory->currentWeapon, 0);  // nothing owned after 3
    EXPECT_EQ(probes.at(3)->retracts, 1);
    EXPECT_TRUE(Active(3));  // puts away for half a second
    StepSeconds(0.55);
    EXPECT_FALSE(Active(3));
    EXPECT_TRUE(Active(0));

    Cycle();  // within two seconds of the last switch
    EXPECT_EQ(inventory->currentWeapon, 0);
    // About 0.55 s have passed since the accepted switch, so another 1.5 s brings the total just
    // over the two seconds that must lie between switches.
    StepSeconds(1.5);
    Cycle();
    EXPECT_EQ(inventory->currentWeapon, 3);
}

// Calls the two slot searches directly, with no input and no switching, so neither the select
// interval nor the animations play a part.
TEST_F(InventoryTest, NextAndPreviousPickOwnedSlotsAndWrapRoundOnlyToOwnedOnes) {
    struct Case {
        std::vector<int> owned;
        int current, next, previous;
    };
    // Each row gives the owned slots, the current one and the expected neighbours. With 2, 5 and 8
    // owned and 5 current, next is 8 and previous is 2. With only 4 owned and 8 current, both
    // directions end at 4, so the current slot need not be owned. With nothing owned the current
    // slot is kept.
    const Case cases[] = {
        // An unowned slot 0 is never drawn: with one weapon owned, cycling keeps it.
        {{0, 3}, 3, 0, 0}, {{3}, 3, 3, 3},       {{0, 3, 6}, 3, 6, 0}, {{0, 3, 6}, 0, 3, 6},
        {{}, 0, 0, 0},     {{2, 5, 8}, 5, 8, 2}, {{4}, 8, 4, 4},       {{0, 1}, 1, 0, 0},
    };
    // The start-up work is done before the loop, and no frame runs inside it, so nothing but the
    // loop changes the ownership flags between the cases.
    StepFrames(1);
    for (const Case& c : cases) {
        inventory->HaveWeapons.assign(9, false);
        for (int slot : c.owned) inventory->HaveWeapons.at(static_cast<std::size_t>(slot)) = true;
        inventory->currentWeapon = c.current;
        SCOPED_TRACE(c.current);
        EXPECT_EQ(inventory->NextWeaponSlot(), c.next);
        EXPECT_EQ(inventory->PreviousWeaponSlot(), c.previous);
    }
}

// With slots 0 and 3 owned, both directions lead from 3 to 0. A slot that stays at 3 therefore
// shows that the negative axis was held back, not that it had nowhere to go.
TEST_F(InventoryTest, NegativeAxisWaitsWhileHiddenButPositiveAxisDoesNot) {
    // Longer than the two-second select interval that follows the start-up draw, so the interval
    // cannot be what blocks the negative axis.
    StepSeconds(2.1);
    inventory->hideweapons = true;
    input().SetAxis("CycleWeapons", -1);
    StepFrames(1);
    EXPECT_EQ(inventory->currentWeapon, 3);
    input().SetAxis("CycleWeapons", 1);
    StepFrames(1);
    EXPECT_EQ(inventory->currentWeapon, 0);
}

// The ammunition text joins the rounds in the clip with the reserve of the current slot, which is
// 3 after start-up. Values set between frames show up after the next one.
TEST_F(InventoryTest, AmmoAndGrenadeTextsFollowClipReserveAndCount) {
    StepFrames(1);
    inventory->currentammo = 12;
    inventory->WeaponsAmmo.at(3) = 60;
    inventory->grenade = 4;
    StepFrames(1);
    EXPECT_EQ(ammoText->text, "12/60");
    EXPECT_EQ(grenadeText->text, "4");
    // A reserve of -1 marks a weapon without an ammunition display: the text becomes empty instead
    // of reading \"12/-1\".
    inventory->WeaponsAmmo.at(3) = -1;
    StepFrames(1);
    EXPECT_EQ(ammoText->text, "");
}

// PickAmmo adds to the slot's reserve and then sends the new total to the weapon in hand. Other
// slots just store the number, and a slot outside the list is logged.
TEST_F(InventoryTest, PickAmmoTellsOnlyTheCurrentWeaponItsNewReserve) {
    // Lets the start-up draw finish, so slot 3 is active and can receive the message.
    StepSeconds(0.6);
    inventory->WeaponsAmmo.at(3) = 20;
    // The reserve goes from 20 to 50, and the probe must receive the total of 50, not the 30 that
    // were picked up.
    inventory->PickAmmo(3, 30);
    inventory->PickAmmo(0, 15);
    EXPECT_EQ(inventory->WeaponsAmmo.at(3), 50);
    EXPECT_EQ(inventory->WeaponsAmmo.at(0), 15);
    EXPECT_EQ(probes.at(3)->pickedAmmo, std::vector<int>{50});
    EXPECT_TRUE(probes.at(0)->pickedAmmo.empty());

    inventory->PickAmmo(12, 5);  // no such slot
    EXPECT_TRUE(Logged("slot 12 is outside WeaponsAmmo"));
    // The frame after Destroy lets the removal take effect. Slot 3 then has no receiver for the
    // message, and the log names the message that was not taken.
    Destroy(*probes.at(3));
    StepFrames(1);
    inventory->PickAmmo(3, 1);  // the weapon must take it
    EXPECT_TRUE(Logged("pickAmmo"));
}

// The checks bracket the delay: 0.1 s after the flag changes the model is as before, and by 0.2 s
// it has changed. The counters show that a flag left set does not start the routine again.
TEST_F(InventoryTest, HidingAndShowingTakeAFifteenthOfASecondEachAndRunOnce) {
    StepSeconds(0.6);
    inventory->hideweapons = true;
    StepSeconds(0.1);
    EXPECT_TRUE(Active(3));
    StepSeconds(0.1);
    EXPECT_FALSE(Active(3));
    EXPECT_EQ(probes.at(3)->retracts, 1);
    inventory->hideweapons = false;
    StepSeconds(0.1);
    EXPECT_FALSE(Active(3));
    StepSeconds(0.1);
    EXPECT_TRUE(Active(3));
    EXPECT_EQ(probes.at(3)->draws, 2);  // the start-up draw and this one
    // oldhideweapons records the state last applied. It matches hideweapons again once the routine
    // has finished, which is how a pending change is told from a completed one.
    EXPECT_FALSE(inventory->oldhideweapons);
}

// The pause deactivates the player, which stops the inventory's routines midway.
TEST_F(InventoryTest, APauseDuringAHideOrUnhideStillAppliesTheWantedStateAfterResume) {
    StepSeconds(0.6);
    // Steps frames while the player is inactive but none after the resume, so each caller decides
    // how long the inventory has to recover.
    auto pauseAndResume = [this] {
        player->SetActive(false);
        StepFrames(3);
        player->SetActive(true);
    };
    inventory->hideweapons = true;
    // Early enough that the hide has not happened yet, so the pause cuts the routine before it has
    // changed anything.
    StepSeconds(0.05);
    pauseAndResume();
    StepSeconds(0.2);
    EXPECT_FALSE(Active(3));
    EXPECT_TRUE(inventory->oldhideweapons);

    // The same cut on the way back: the weapon must reappear even though the first routine never
    // reached the point of showing it.
    inventory->hideweapons = false;
    StepSeconds(0.05);
    pauseAndResume();
    StepSeconds(0.2);
    EXPECT_TRUE(Active(3));
    EXPECT_FALSE(inventory->oldhideweapons);
}

// After a resume the interrupted switch is completed on the next frame and does not wait out the
// rest of its half second. Both the start-up draw and a switch between two drawn weapons are cut
// here.
TEST_F(InventoryTest, APauseDuringASwitchStillPutsTheOldWeaponAwayAndDrawsTheNewOne) {
    StepSeconds(0.2);  // the start-up draw is under way
    player->SetActive(false);
    StepFrames(3);
    player->SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(Active(3));
    EXPECT_EQ(probes.at(3)->draws, 1);

    // Clears the two-second select interval, so the Cycle below is accepted.
    StepSeconds(2);
    Cycle();
    ASSERT_EQ(inventory->currentWeapon, 0);
    // Well inside the half second in which the old weapon is put away, so slot 3 is still showing
    // when the player is deactivated.
    StepSeconds(0.2);
    player->SetActive(false);
    StepFrames(3);
    player->SetActive(true);
    StepFrames(1);
    EXPECT_FALSE(Active(3));
    EXPECT_TRUE(Active(0));
    EXPECT_EQ(probes.at(0)->draws, 1);
    StepSeconds(0.6);  // nothing left over from the cut routine
    EXPECT_TRUE(Active(0));
    EXPECT_EQ(probes.at(0)->draws, 1);
}

// The trigger handlers are called directly, so no positions, overlaps or physics steps are needed.
// The colliders merely tell the pickups who touched them.
TEST_F(InventoryTest, PickupsGiveAmmunitionGrenadesAndWeaponsToThePlayerOnly) {
    auto& body = player->AddComponent<BoxCollider>();
    auto& bystander = eng().CreateGameObject("crate").AddComponent<BoxCollider>();
    auto& clip = eng().CreateGameObject("clip").AddComponent<TriggerClip>();
    clip.weaponNumber = 6;
    clip.ammo = 25;
    auto& grenades = eng().CreateGameObject("grenades").AddComponent<grenadepickup>();
    auto& gun = eng().CreateGameObject("gun").AddComponent<TriggerWeapon>();
    gun.weaponNumber = 7;
    auto& bad = eng().CreateGameObject("bad").AddComponent<TriggerWeapon>();
    // Far beyond the nine slots, so the pickup must end in a log entry rather than a write outside
    // HaveWeapons.
    bad.weaponNumber = 40;
    StepFrames(1);

    // The bystander comes first on purpose: the clip must neither give its rounds nor be used up,
    // because the player takes the same clip next.
    clip.OnTriggerEnter(bystander);
    EXPECT_EQ(inventory->WeaponsAmmo.at(6), 0);
    clip.OnTriggerEnter(body);
    grenades.OnTriggerEnter(body);
    gun.OnTriggerEnter(body);
    bad.OnTriggerEnter(body);
    EXPECT_EQ(inventory->WeaponsAmmo.at(6), 25);
    // The starting ten plus one from the pickup.
    EXPECT_EQ(inventory->grenade, 11);
    EXPECT_TRUE(inventory->HaveWeapons.at(7));
    EXPECT_TRUE(Logged("slot 40 is outside HaveWeapons"));
    // Used pickups are gone after the next frame, so the lookups by name wait for it.
    StepFrames(1);
    EXPECT_FALSE(GameObject::Find("clip"));
    EXPECT_FALSE(GameObject::Find("gun"));
}

// Each kind has three flags that map to three neighbouring slots: pistols to 0 to 2, shotguns to 3
// to 5 and rocket launchers to 6 to 8. The flags below therefore give slots 2, 4 and 6, and the
// default slots 0 and 3 are taken away.
TEST_F(InventoryTest, ShopFlagsDecideOwnershipPerKind) {
    DataCentre::PistolEquiped = {0, 0, 1};
    DataCentre::ShotGunEquiped = {0, 1, 0};
    DataCentre::RocketLauncherEquiped = {1, 0, 0};
    auto* settings = player->GetComponent<MyWeaponSettings>().get();
    // A value the update must replace, so the later check for 1 cannot pass on what was there
    // before.
    settings->WeaponType = 9;
    settings->UpdateTheEquiping();
    EXPECT_EQ(inventory->HaveWeapons,
              (std::vector<bool>{false, false, true, false, true, false, true, false, false}));
    EXPECT_EQ(settings->WeaponType, 1);
    // Slots 0 to 3 remain, so the shotgun flag for slot 4 no longer fits. The update has to log
    // that slot and carry on without writing past the end.
    inventory->HaveWeapons.resize(4);  // too short for the shop's slots
    settings->UpdateTheEquiping();
    EXPECT_TRUE(Logged("slot 4 is outside HaveWeapons"));
}

// The locomotion tells the inventory to hide the weapons while the player climbs.
class InventoryLadderTest : public testing_support::EngineTest {
  protected:
    // The player has a CharacterController here, so the locomotion works out its own state. The
    // inventory gets no weapons, since the test reads nothing but its hide flag.
    InventoryLadderTest() {
        Engine::BuildScope wire(eng());
        auto& player = eng().CreateGameObject("playerController");
        player.AddComponent<CharacterController>();
        inventory = &player.AddComponent<weaponselector>();
        body = &player.AddComponent<playercontroller>();
    }
    weaponselector* inventory = nullptr;
    playercontroller* body = nullptr;
};

TEST_F(InventoryLadderTest, ClimbingHidesTheWeaponsAndWalkingShowsThem) {
    body->climbladder = true;  // nothing underfoot: off the ground
    StepFrames(1);
    EXPECT_TRUE(inventory->hideweapons);
    body->climbladder = false;
    StepFrames(1);
    EXPECT_FALSE(inventory->hideweapons);
}

// ---- the firearms ----

// A player rig with one gun in slot 3, drawn and ready.
class FirearmTest : public testing_support::EngineTest {
  protected:
    // Puts the guns under the camera and the camera under the player, so deactivating the player
    // stops the guns too, just as a pause does. Guns are added later by each test through AddGun.
    FirearmTest() {
        // Both flags are static and would otherwise carry over from a test that ended while aiming
        // or firing.
        GameMaster::isZooming = false;
        GameMaster::isFiring = false;
        Engine::BuildScope wire(eng());
        player = &eng().CreateGameObject("playerController");
        player->SetTag("Player");
        inventory = &player->AddComponent<weaponselector>();
        body = &player->AddComponent<playercontroller>();  // no capsule: it keeps what tests set
        auto& view = eng().CreateGameObject("Main Camera", &player->transform());
        view.SetTag("MainCamera");
        mainCamera = &view.AddComponent<Camera>();
        look = &view.AddComponent<camerarotate>();
        auto& firer = eng().CreateGameObject("rayfirer", &view.transform());
        firer.AddComponent<raycastfire>();
        // Four slots are enough to reach slot 3, which is drawn at start-up, and leave slot 0 free
        // for a second weapon.
        for (int i = 0; i < 4; ++i) {
            slots.push_back(
                &eng().CreateGameObject("slot " + std::to_string(i), &view.transform()));
            inventory->Weapons.push_back(*slots.back());
        }
        hand = &eng().CreateGameObject("grenade hand", &view.transform());
        throws = &hand->AddComponent<ThrowProbe>();
        hand->AddComponent<Animation>().SetClip(AnimClip("throw", 0.5f));
        // The hand starts hidden and is expected to be hidden again after a throw, so it must not
        // be left active here.
        hand->SetActive(false);
    }

    // Gives a gun the references, clips and sound that the firearms share. Clips for reloading,
    // pumping or guarding differ by weapon, so the caller must set them before the first frame
    // that needs them.
    template <class Gun>
    Gun& AddGun(GameObject& slot) {
        Engine::BuildScope wire(eng());
        slot.AddComponent<Animation>();
        auto& gun = slot.AddComponent<Gun>();
        gun.player = *player;
        gun.rayfirer = GameObject::Find("rayfirer");
        gun.recoilCamera = look->gameObject();
        gun.grenadethrower = *hand;
        gun.fireAnim = AnimClip("fire", 0.22f);  // 0.2 s at speed 1.1
        gun.readyAnim = AnimClip("ready", 0.3f);
        gun.hideAnim = AnimClip("hide", 0.2f);
        auto& source = slot.AddComponent<AudioSource>();
        // With automatic playback off, isPlaying can be true only because the gun started the
        // sound.
        source.playOnAwake = false;
        gun.myAudioSource = source;
        // The samples are all zero because the tests look at whether the source plays and which
        // clip it holds, not at what is heard.
        gun.emptySound = std::make_shared<AudioClip>("empty", 100, 1, std::vector<float>(30, 0));
        return gun;
    }
    // The one-second reload is what the 1.1 s waits in the tests are measured against. Changing it
    // means changing those waits.
    genericShooter& Shooter() {
        auto& gun = AddGun<genericShooter>(*slots.at(3));
        gun.reloadAnim = AnimClip("reload", 1.0f);
        return gun;
    }
    void Ready() { StepSeconds(0.5 + 0.35); }  // switch sequence, then the ready clip
    // Releases the button without stepping another frame. State read straight after the call is
    // still that of the last frame with the button down, and the gun notices the release on the
    // next step.
    void HoldFire(double seconds) {
        input().PressButton("Fire1");
        StepSeconds(seconds);
        input().ReleaseButton("Fire1");
    }

    GameObject* player = nullptr;
    weaponselector* inventory = nullptr;
    playercontroller* body = nullptr;
    Camera* mainCamera = nullptr;
    camerarotate* look = nullptr;
    std::vector<GameObject*> slots;
    GameObject* hand = nullptr;
    ThrowProbe* throws = nullptr;
};

// The time between shots is clip length divided by speed: 0.22 / 1.1 gives 0.2 s and 5 shots a
// second, while 0.11 / 1.1 and 0.22 / 2.2 both give 0.1 s and 10 shots.
TEST_F(FirearmTest, DrawReportsTheReserveAndHoldingFireShootsOncePerFireClip) {
    struct Case {
        float length, speed;
        int shots;  // in one second of holding
    };
    const Case cases[] = {{0.22f, 1.1f, 5}, {0.11f, 1.1f, 10}, {0.22f, 2.2f, 10}};
    auto& gun = Shooter();
    Ready();
    // The gun copies its reserve into the inventory when it is drawn, so the slot already shows
    // 200 before any shot or reload.
    EXPECT_EQ(inventory->WeaponsAmmo.at(3), 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length / c.speed);
        gun.fireAnim = AnimClip("fire " + std::to_string(c.length), c.length);
        gun.fireAnimSpeed = c.speed;
        // Twenty rounds outlast the fastest case, so no reload interrupts the count.
        gun.currentammo = gun.clipSize = 20;
        const float pitchBefore = look->rotationY;
        HoldFire(1.0);
        const int shots = 20 - gun.currentammo;
        // A shot goes off at the very start of the hold, so a second that also catches the start
        // of the next interval holds one more than the plain quotient.
        EXPECT_GE(shots, c.shots);
        EXPECT_LE(shots, c.shots + 1);
        EXPECT_GT(look->rotationY, pitchBefore);  // each shot kicks the view
        // Outlasts the longest fire clip of 0.2 s, so a shot from this case does not delay the
        // first one of the next.
        StepSeconds(0.3);
    }
    EXPECT_EQ(inventory->currentammo, gun.currentammo);
}

// Covers the two states that block fire. While reloading, the gun also locks weapon switching and
// climbing, which would otherwise cut the reload short.
TEST_F(FirearmTest, NoShotWhileRunningOrReloading) {
    auto& gun = Shooter();
    Ready();
    body->running = true;
    HoldFire(0.5);
    EXPECT_EQ(gun.currentammo, 20);
    EXPECT_FALSE(gun.canfire);
    body->running = false;
    gun.currentammo = 5;
    input().TapButton("Reload");
    StepFrames(1);
    ASSERT_TRUE(gun.isreloading);
    EXPECT_FALSE(inventory->canswitch);
    EXPECT_FALSE(body->canclimb);
    // This hold ends before the reload refills the clip, so a count of 5 shows both that no shot
    // was fired and that the refill is not immediate.
    HoldFire(0.4);
    EXPECT_EQ(gun.currentammo, 5);
}

// A reload takes a whole new clip and throws the old rounds away, so 5 and 200 become 20 and 180,
// not 20 and 185. A reserve of 3 replaces the 5 loaded rounds with 3. A full clip or an empty
// reserve leaves both numbers alone.
TEST_F(FirearmTest, ReloadFillsFromTheReserveDroppingWhatWasLeft) {
    struct Case {
        int clip, reserve, clipAfter, reserveAfter;
    };
    const Case cases[] = {{5, 200, 20, 180}, {5, 3, 3, 0}, {20, 100, 20, 100}, {5, 0, 5, 0}};
    auto& gun = Shooter();
    Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserve);
        gun.currentammo = c.clip;
        gun.ammo = c.reserve;
        input().PressButton("Reload");
        StepFrames(1);
        input().ReleaseButton("Reload");
        StepSeconds(1.1);
        EXPECT_FALSE(gun.isreloading);
        EXPECT_EQ(gun.currentammo, c.clipAfter);
        EXPECT_EQ(gun.ammo, c.reserveAfter);
    }
    // The inventory's copy must follow the gun down to the last case, where the reserve is zero.
    EXPECT_EQ(inventory->WeaponsAmmo.at(3), 0);
    EXPECT_TRUE(inventory->canswitch);
    EXPECT_TRUE(body->canclimb);
}

// The trigger stays down and Reload is never pressed, so the reload must come from the gun itself
// when its clip runs out.
TEST_F(FirearmTest, TheLastRoundStartsAReloadAtOnce) {
    auto& gun = Shooter();
    Ready();
    gun.currentammo = 1;
    input().PressButton("Fire1");
    StepFrames(1);
    EXPECT_EQ(gun.currentammo, 0);
    StepSeconds(0.2);  // the reload waits for the fire clip
    EXPECT_TRUE(gun.isreloading);
    StepSeconds(1.0);
    EXPECT_EQ(gun.currentammo, 20);
}

// With clip and reserve both empty, pulling the trigger plays the empty sound. The later pickup
// must start the reload without a press of the Reload button.
TEST_F(FirearmTest, ADryGunClicksAndReloadsOnceAmmunitionIsPickedUp) {
    auto& gun = Shooter();
    Ready();
    gun.currentammo = 0;
    gun.ammo = 0;
    // The gun and the inventory each keep a reserve. PickAmmo adds to the inventory's number and
    // sends the total, so leaving 200 here would hand the gun 240 instead of 40.
    inventory->WeaponsAmmo.at(3) = 0;
    input().PressButton("Fire1");
    StepFrames(1);
    EXPECT_TRUE(gun.myAudioSource->isPlaying());
    EXPECT_EQ(gun.myAudioSource->clip(), gun.emptySound);
    EXPECT_FALSE(gun.canreload);
    inventory->PickAmmo(3, 40);  // right after the click
    EXPECT_EQ(gun.ammo, 40);
    StepFrames(1);
    EXPECT_TRUE(gun.isreloading);
    input().ReleaseButton("Fire1");
    StepSeconds(1.1);
    EXPECT_EQ(gun.currentammo, 20);
    EXPECT_EQ(gun.ammo, 20);
}

// Each accepted press flips the aim. Running puts the field of view back to normal but leaves both
// aiming flags set, so the first press after running ends the aim rather than starting it.
TEST_F(FirearmTest, AimTogglesZoomAndRunningKeepsItUntilTheNextPress) {
    auto& gun = Shooter();
    Ready();
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_TRUE(gun.isAiming);
    EXPECT_TRUE(GameMaster::isZooming);
    EXPECT_TRUE(Logged("aiming :   True"));
    EXPECT_FLOAT_EQ(gun.nextField, gun.aimFOV);
    EXPECT_FLOAT_EQ(gun.recoil, 0.2f);
    // nextField is the target and changes at once, while the camera eases towards it. Hence the
    // wait and the tolerance of one degree.
    StepSeconds(2);
    EXPECT_NEAR(mainCamera->fieldOfView, gun.aimFOV, 1);

    body->running = true;
    input().TapButton("Aim");  // ignored while running
    StepFrames(1);
    EXPECT_FLOAT_EQ(gun.nextField, gun.normalFOV);
    EXPECT_TRUE(gun.isAiming);
    EXPECT_TRUE(GameMaster::isZooming);
    body->running = false;
    // A frame without running lets the gun accept input again before the next press.
    StepFrames(1);
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_FALSE(gun.isAiming);
    EXPECT_FALSE(GameMaster::isZooming);
    EXPECT_FLOAT_EQ(gun.recoil, 0.5f);
}

// The button stays down throughout. Nothing is thrown in the half second of running, and the 2.6 s
// that follow have room for throws at about 0, 1 and 2 seconds, which makes three.
TEST_F(FirearmTest, GrenadesAtMostOncePerSecondAndOnlyWhileTheGunMayFire) {
    auto& gun = Shooter();
    Ready();
    body->running = true;
    input().PressButton("ThrowGrenade");
    StepSeconds(0.5);
    EXPECT_TRUE(throws->throws.empty());
    body->running = false;
    StepSeconds(2.6);
    input().ReleaseButton("ThrowGrenade");
    ASSERT_EQ(throws->throws.size(), 3u);
    for (std::size_t i = 1; i < throws->throws.size(); ++i) {
        EXPECT_GE(throws->throws.at(i) - throws->throws.at(i - 1), 1.0f);
    }
    // Time for the hand's half-second clip to end, after which the hand is hidden and the gun is
    // no longer put away.
    StepSeconds(0.6);
    EXPECT_FALSE(gun.retract);
    EXPECT_FALSE(hand->activeSelf());
}

TEST_F(FirearmTest, MissingRayFirerIsLoggedAndTheShotStillCounts) {
    auto& gun = Shooter();
    // Both the reference and the object are removed, so the gun cannot find the firer again by
    // name.
    gun.rayfirer = Ref<GameObject>();
    Destroy(*GameObject::Find("rayfirer"));
    Ready();
    // Shorter than the 0.2 s fire clip, so exactly one round leaves the clip of 20.
    HoldFire(0.1);
    EXPECT_EQ(gun.currentammo, 19);
    EXPECT_TRUE(Logged("weaponfirer is not set"));
}

TEST_F(FirearmTest, PausingMidReloadDoesNotLeaveTheGunLocked) {
    auto& gun = Shooter();
    Ready();
    gun.currentammo = 5;
    input().TapButton("Reload");
    // Early in the one-second reload, before the clip has been refilled. After the pause the
    // reload has to be carried through without another press.
    StepSeconds(0.2);
    player->SetActive(false);  // the pause hides the player
    StepFrames(2);
    player->SetActive(true);
    StepSeconds(1.1);
    EXPECT_FALSE(gun.isreloading);
    EXPECT_EQ(gun.currentammo, 20);
    EXPECT_TRUE(inventory->canswitch);
}

// Paused after the refill, only the closing half of the reload is lost: the reserve is spent once.
TEST_F(FirearmTest, APauseLateInAReloadDoesNotSpendASecondClip) {
    struct Case {
        bool rocketLauncher;
        int clip, reserve, clipAfter, reserveAfter;
    };
    // A second refill would show in the reserve: 160 instead of 180 for the shooter, and 1 instead
    // of 2 for the launcher, whose clip holds a single rocket.
    const Case cases[] = {{false, 5, 200, 20, 180}, {true, 0, 3, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rocketLauncher ? "RPG" : "genericShooter");
        Firearm* gun = nullptr;
        if (c.rocketLauncher) {
            auto& launcher = AddGun<RPG>(*slots.at(3));
            // Loaded at first, so the launcher does not begin a reload of its own while it is
            // still being drawn.
            launcher.currentammo = 1;
            launcher.reloadAnim = AnimClip("reload", 1.0f);
            gun = &launcher;
        } else {
            gun = &Shooter();
        }
        Ready();
        gun->currentammo = c.clip;
        gun->ammo = c.reserve;
        StepFrames(1);  // a dry launcher starts its reload by itself
        if (!gun->isreloading) {
            input().TapButton("Reload");
            StepFrames(1);
        }
        ASSERT_TRUE(gun->isreloading);
        // Past the refill but before the end of the one-second clip, which is the stretch where a
        // restarted reload would spend another clip.
        StepSeconds(0.7);
        player->SetActive(false);
        StepFrames(2);
        player->SetActive(true);
        StepSeconds(1.1);
        EXPECT_FALSE(gun->isreloading);
        EXPECT_EQ(gun->currentammo, c.clipAfter);
        EXPECT_EQ(gun->ammo, c.reserveAfter);
        EXPECT_EQ(inventory->WeaponsAmmo.at(3), c.reserveAfter);
        EXPECT_TRUE(inventory->canswitch);
        // Removes only the gun and leaves the slot, so the next case can put its own gun there.
        // The frame below completes the removal.
        Destroy(*gun);
        StepFrames(1);
    }
}

class RevolverTest : public FirearmTest {
  protected:
    // Sets up a six-round revolver with an opening clip, one loading clip for each chamber and a
    // closing clip. The visible bullets are children of the gun's slot.
    revolver& Revolver() {
        auto& gun = AddGun<revolver>(*slots.at(3));
        gun.currentammo = 6;
        gun.ammo = 10;
        gun.toreloadAnim = AnimClip("open", 0.5f);
        gun.reloadlastAnim = AnimClip("close", 0.3f);
        // Pointers to the gun's own fields, so the loop can fill the six separately named clips by
        // index.
        std::vector<std::shared_ptr<const AnimationClip>*> chambers = {
            &gun.reloadB1Anim, &gun.reloadB2Anim, &gun.reloadB3Anim,
            &gun.reloadB4Anim, &gun.reloadB5Anim, &gun.reloadB6Anim};
        for (std::size_t i = 0; i < chambers.size(); ++i) {
            *chambers.at(i) = AnimClip("load " + std::to_string(i + 1), 0.2f);
            rounds.push_back(&eng().CreateGameObject("bullet" + std::to_string(i + 1),
                                                     &slots.at(3)->transform()));
        }
        gun.bullet1 = *rounds.at(0);
        gun.bullet2 = *rounds.at(1);
        gun.bullet3 = *rounds.at(2);
        gun.bullet4 = *rounds.at(3);
        gun.bullet5 = *rounds.at(4);
        gun.bullet6 = *rounds.at(5);
        return gun;
    }
    // Index i holds bullet i + 1, which is why the loading test adds one before it records a
    // chamber.
    std::vector<GameObject*> rounds;
};

// Starting with 2 rounds, four are loaded from the reserve of 10, which leaves 6. Opening, four
// loads and closing take 0.5 + 4 * 0.2 + 0.3 = 1.6 s, and 150 frames at 60 a second cover that.
TEST_F(RevolverTest, LoadsRoundByRoundFillingTheChambersInOrder) {
    auto& gun = Revolver();
    Ready();
    gun.currentammo = 2;
    input().TapButton("Reload");
    StepFrames(1);
    std::vector<int> shownOrder;
    std::vector<bool> was(6, false);
    for (int frame = 0; frame < 150; ++frame) {
        StepFrames(1);
        for (std::size_t i = 0; i < rounds.size(); ++i) {
            const bool now = rounds.at(i)->activeSelf();
            // A chamber counts as loaded on the frame it turns from hidden to shown. Frame 0 is
            // left out because was starts all false, so bullets that were visible from the start
            // would count as new.
            if (now && !was.at(i) && frame > 0) shownOrder.push_back(static_cast<int>(i) + 1);
            was.at(i) = now;
        }
        if (frame == 40) {
            EXPECT_EQ(gun.currentammo + gun.ammo, 12);  // one round at a time
        }
    }
    // Chambers 5 and 6 already hold the two remaining rounds. The others fill in the gun's own
    // order, which is not the numeric one.
    EXPECT_EQ(shownOrder, (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(gun.currentammo, 6);
    EXPECT_EQ(gun.ammo, 6);
    EXPECT_FALSE(gun.isreloading);
    EXPECT_EQ(inventory->WeaponsAmmo.at(3), 6);
}

// Letting go of the trigger does not clear the flag. Code that reads isFiring must expect it to
// stay true after a shot until the player runs or the gun reloads.
TEST_F(RevolverTest, IsFiringStaysSetAfterAShotUntilRunningOrReloading) {
    auto& gun = Revolver();
    Ready();
    EXPECT_FALSE(GameMaster::isFiring);
    HoldFire(0.05);
    EXPECT_EQ(gun.currentammo, 5);
    EXPECT_TRUE(GameMaster::isFiring);
    StepSeconds(0.5);
    EXPECT_TRUE(GameMaster::isFiring);  // released: unchanged
    body->running = true;
    StepFrames(1);
    EXPECT_FALSE(GameMaster::isFiring);
    body->running = false;
    HoldFire(0.05);
    EXPECT_TRUE(GameMaster::isFiring);
    StepSeconds(0.3);  // past the fire clip
    input().TapButton("Reload");
    StepFrames(1);
    EXPECT_FALSE(GameMaster::isFiring);
}

// The clip holds one rocket, so a shot empties it and the reload follows by itself. The rocket
// model hides with the shot and returns once the next one is loaded.
TEST_F(FirearmTest, RocketLauncherLaunchesItsTemplateAndShowsTheNextRocketEarlyInTheReload) {
    auto& gun = AddGun<RPG>(*slots.at(3));
    gun.currentammo = 1;
    gun.ammo = 3;
    gun.reloadAnim = AnimClip("reload", 1.0f);
    auto& loaded = eng().CreateGameObject("loaded rocket", &slots.at(3)->transform());
    // One object serves as both the visible rocket and the launch point, so the launch position
    // must still be usable when the model is hidden.
    gun.rocket = loaded;
    gun.projectilePos = loaded;
    gun.projectile = Prefab(
        "rocket shot", [](Engine& e) -> GameObject& { return e.CreateGameObject("rocket shot"); });
    Ready();
    HoldFire(0.05);
    EXPECT_TRUE(GameObject::Find("rocket shot"));
    EXPECT_FALSE(loaded.activeSelf());
    // With the 0.05 s of holding this makes 0.45 s: 0.2 s of fire clip and 0.25 s of reload, just
    // past the fifth at which the rocket reappears.
    StepSeconds(0.4);  // the fire clip, then a fifth of the reload
    EXPECT_TRUE(gun.isreloading);
    EXPECT_TRUE(loaded.activeSelf());
    EXPECT_EQ(gun.currentammo, 1);
    EXPECT_EQ(gun.ammo, 2);
    StepSeconds(1);
    EXPECT_FALSE(gun.isreloading);
}

// Follows a shotgun through aiming, two shots with their pumps and a reload of four shells. Each
// part waits for the one before it, since a gun that is still busy would not take the next input.
TEST_F(FirearmTest, ShotgunPumpsAfterEachShotAndLoadsShellByShell) {
    auto& gun = AddGun<shotgun>(*slots.at(3));
    gun.currentammo = 6;
    gun.ammo = 10;
    gun.pumpAnim = AnimClip("pump", 0.4f);
    gun.toreloadAnim = AnimClip("open", 0.3f);
    gun.reloadonceAnim = AnimClip("shell", 0.25f);
    gun.reloadlastAnim = AnimClip("close", 0.3f);
    gun.shellPos = look->gameObject();
    gun.shell = Prefab("case", [](Engine& e) -> GameObject& { return e.CreateGameObject("case"); });
    Ready();
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_TRUE(gun.isAiming);
    EXPECT_FALSE(GameMaster::isZooming);  // only the aim extension zooms the view
    // A frame without a press separates the two taps, so the second one counts as a new press.
    StepFrames(1);
    input().TapButton("Aim");
    StepFrames(1);

    // One cycle takes 0.6 s, so shots fall at 0 and 0.6 s and the clip goes from 6 to 4.
    HoldFire(1.0);  // 0.2 s of shot, then 0.4 s of pump
    EXPECT_EQ(gun.currentammo, 4);
    EXPECT_TRUE(GameObject::Find("case"));
    // The second cycle ends at about 1.2 s, so this wait lets the pump finish before the reload is
    // asked for.
    StepSeconds(0.5);

    gun.currentammo = 2;
    input().TapButton("Reload");
    // The opening clip plus two and a half shells. Stopping halfway through the third keeps the
    // check away from the moment a shell is counted.
    StepSeconds(0.3 + 0.25 * 2.5);
    EXPECT_EQ(gun.currentammo, 4);  // two shells in so far
    EXPECT_TRUE(gun.isreloading);
    // Covers the rest of the third shell, the fourth and the 0.3 s closing clip, with some slack.
    // Four shells take the reserve from 10 to 6.
    StepSeconds(0.25 * 2 + 0.4);
    EXPECT_FALSE(gun.isreloading);
    EXPECT_EQ(gun.currentammo, 6);
    EXPECT_EQ(gun.ammo, 6);
}

TEST_F(FirearmTest, SniperWorksTheBoltAfterEachShotAndAimsWithoutZoomingTheLook) {
    auto& gun = AddGun<sniper>(*slots.at(3));
    gun.reloadAnim = AnimClip("reload", 1.0f);
    gun.ejectshellAnim = AnimClip("bolt", 0.5f);
    gun.shellPos = look->gameObject();
    gun.shell = Prefab("case", [](Engine& e) -> GameObject& { return e.CreateGameObject("case"); });
    Ready();
    // Shot and bolt take 0.7 s together, so the second holds two shots, at 0 and 0.7 s.
    HoldFire(1.0);  // 0.2 s of shot, 0.5 s of bolt
    EXPECT_EQ(gun.currentammo, 18);
    EXPECT_TRUE(GameObject::Find("case"));
    // The second bolt ends at about 1.4 s, so by now the rifle is free to aim.
    StepSeconds(0.5);
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_TRUE(gun.isAiming);
    EXPECT_FALSE(GameMaster::isZooming);
    EXPECT_FLOAT_EQ(gun.nextField, gun.aimFOV);
}

// The gun fires only when nextbullet is set, however many rounds the clip holds. The belt objects
// mirror the last rounds of the clip, and an empty clip picks the belt reload instead of the
// ordinary one.
TEST_F(FirearmTest, MachinegunNeedsARoundInTheFeedShowsItsBeltAndFeedsANewOneWhenDry) {
    auto& gun = AddGun<machinegun>(*slots.at(3));
    gun.reloadAnim = AnimClip("reload", 1.0f);
    gun.reload2Anim = AnimClip("reload belt", 1.5f);
    std::vector<GameObject*> belt;
    for (int i = 0; i < 8; ++i)
        belt.push_back(&eng().CreateGameObject("round", &slots.at(3)->transform()));
    gun.bullet1 = *belt.at(0), gun.bullet2 = *belt.at(1), gun.bullet3 = *belt.at(2),
    gun.bullet4 = *belt.at(3);
    gun.bullet5 = *belt.at(4), gun.bullet6 = *belt.at(5), gun.bullet7 = *belt.at(6),
    gun.bullet8 = *belt.at(7);
    Ready();
    HoldFire(0.3);
    EXPECT_EQ(gun.currentammo, 20);  // nothing in the feed
    gun.nextbullet = *belt.at(0);
    gun.currentammo = 3;
    StepFrames(1);
    // With three rounds left, the third belt object is shown and the fourth is hidden.
    EXPECT_TRUE(belt.at(2)->activeSelf());
    EXPECT_FALSE(belt.at(3)->activeSelf());
    // Shots at 0, 0.2 and 0.4 s use up the three rounds. When the third fire clip ends, the
    // trigger still down, the belt reload begins.
    HoldFire(0.7);
    EXPECT_EQ(gun.currentammo, 0);
    EXPECT_TRUE(gun.myanimation->IsPlaying("reload belt"));
}

TEST_F(FirearmTest, AkimboPairFiresItsGunsInTurn) {
    auto& gun = AddGun<akimboShooter>(*slots.at(3));
    gun.fireAnim1 = AnimClip("fire left", 0.22f);
    gun.fireAnim2 = AnimClip("fire right", 0.22f);
    // The gun alternates away from the clip set here, so starting with the left one makes the
    // right gun fire first.
    gun.fireAnim = gun.fireAnim1;
    Ready();
    std::vector<bool> leftShots;
    input().PressButton("Fire1");
    // Forty frames are about 0.67 s, which holds four shots at 0.2 s intervals.
    for (int frame = 0; frame < 40; ++frame) {
        const int before = gun.currentammo;
        StepFrames(1);
        // A drop in the clip marks the frame of a shot, and the clip playing on that frame tells
        // which gun fired.
        if (gun.currentammo != before) leftShots.push_back(gun.myanimation->IsPlaying("fire left"));
    }
    input().ReleaseButton("Fire1");
    EXPECT_EQ(leftShots, (std::vector<bool>{false, true, false, true}));
}

// The aim button raises and lowers the shield instead of zooming. Fire stays blocked for as long
// as it is raised, not just during the guard clip.
TEST_F(FirearmTest, ShieldGuardsOnAimKeepsTheViewAndHoldsFireWhileRaised) {
    auto& gun = AddGun<shield>(*slots.at(3));
    gun.guardAnim = AnimClip("guard", 0.3f);
    gun.unguardAnim = AnimClip("unguard", 0.3f);
    Ready();
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_TRUE(gun.isguarding);
    EXPECT_TRUE(gun.myanimation->IsPlaying("guard"));
    EXPECT_FLOAT_EQ(gun.nextField, gun.normalFOV);
    // Twice as long as the guard clip, so the block cannot come from that animation alone.
    HoldFire(0.6);
    EXPECT_EQ(gun.currentammo, 20);
    input().TapButton("Aim");
    StepFrames(1);
    EXPECT_FALSE(gun.isguarding);
    EXPECT_TRUE(gun.myanimation->IsPlaying("unguard"));
    // The lowering clip takes 0.3 s, and a shot is accepted once it is over.
    StepSeconds(0.35);
    HoldFire(0.05);
    EXPECT_EQ(gun.currentammo, 19);
}

TEST_F(FirearmTest, LauncherFiresItsTemplateAndAKnifeStrikesAfterItsDelay) {
    auto& target = eng().CreateGameObject("target");
    // Two units straight ahead of the camera, so a ray from the firer meets the collider. That
    // lets the empty damage list show that the launcher casts none.
    target.transform().SetPosition({0, 0, 2});
    target.AddComponent<BoxCollider>().size = {2, 2, 0.5f};
    auto& hits = target.AddComponent<DamageCounter>();

    auto& launcher = AddGun<slugger>(*slots.at(3));
    launcher.projectilePos = look->gameObject();
    launcher.projectile =
        Prefab("slug", [](Engine& e) -> GameObject& { return e.CreateGameObject("slug"); });
    auto& blade = AddGun<knife>(*slots.at(0));
    Ready();
    HoldFire(0.05);
    EXPECT_TRUE(GameObject::Find("slug"));
    EXPECT_EQ(launcher.currentammo, 19);
    EXPECT_TRUE(hits.damages.empty());  // no ray from the launcher

    // Swaps the weapons by hand instead of through the inventory, so just the knife's 0.3 s ready
    // clip has to pass, not the half-second switch.
    slots.at(3)->SetActive(false);
    slots.at(0)->SetActive(true);
    StepSeconds(0.4);
    // The blow lands between 0.1 and 0.3 s after the trigger is pulled. It deals 50 once and uses
    // no ammunition.
    HoldFire(0.1);
    EXPECT_TRUE(hits.damages.empty());
    StepSeconds(0.2);
    EXPECT_EQ(hits.damages, std::vector<float>{50});
    EXPECT_EQ(blade.currentammo, 20);
}

// Holding the trigger spins the barrels up from rest, and no round leaves until the spin reaches
// kFireFromSpin. The servo sound starts earlier and stops when the spin has fallen below
// kServoFromSpin.
TEST_F(FirearmTest, MinigunShootsOnlyOnceItsBarrelsSpinFastAndWindsDownOnRelease) {
    auto& gun = AddGun<minigun>(*slots.at(3));
    gun.reloadAnim = AnimClip("reload", 1.0f);
    gun.fireAnim = AnimClip("fire", 0.055f);
    gun.barrels = eng().CreateGameObject("barrels", &slots.at(3)->transform());
    // A second source on the same slot, because the one from AddGun belongs to the gun's own
    // sounds.
    auto& servo = slots.at(3)->AddComponent<AudioSource>();
    servo.playOnAwake = false;
    servo.SetClip(std::make_shared<AudioClip>("servo", 100, 1, std::vector<float>(100, 0)));
    gun.servosound = servo;
    Ready();
    input().PressButton("Fire1");
    StepFrames(2);
    EXPECT_TRUE(servo.isPlaying());
    EXPECT_EQ(gun.currentammo, 20);
    // Two frames were already stepped with the trigger down. The limit of 120 in the loop makes a
    // gun that never fires fail the test instead of hanging it.
    int framesToFirstShot = 2;
    while (gun.currentammo == 20 && framesToFirstShot < 120) {
        StepFrames(1);
        ++framesToFirstShot;
    }
    EXPECT_GE(gun.wantedspeed, minigun::kFireFromSpin);
    // 1000 * (1 - (1 - 2/60)^n) reaches 500 after about 21 frames.
    EXPECT_NEAR(framesToFirstShot, 21, 2);
    input().ReleaseButton("Fire1");
    StepSeconds(4);
    EXPECT_LT(gun.wantedspeed, minigun::kServoFromSpin);
    EXPECT_FALSE(servo.isPlaying());
}

// The shot comes on the release, not on the press: a full second of holding gives no arrow.
// HoldFire does not fit here because the drawn state must be checked before the button goes up.
TEST_F(FirearmTest, BowDrawsWhileHeldAndLoosesOnRelease) {
    auto& gun = AddGun<bow>(*slots.at(3));
    gun.projectilePos = look->gameObject();
    gun.arrow =
        Prefab("arrow", [](Engine& e) -> GameObject& { return e.CreateGameObject("arrow"); });
    Ready();
    input().PressButton("Fire1");
    StepSeconds(1);
    EXPECT_TRUE(gun.doaim);
    EXPECT_FALSE(GameObject::Find("arrow"));
    input().ReleaseButton("Fire1");
    StepFrames(1);
    EXPECT_FALSE(gun.doaim);
    EXPECT_TRUE(GameObject::Find("arrow"));
    EXPECT_EQ(gun.currentammo, 19);
}

TEST_F(FirearmTest, FlamesAndTheBladeRunOnlyWhileFired) {
    auto& torch = AddGun<flamethrower>(*slots.at(3));
    auto& flameObject = eng().CreateGameObject("flames", &slots.at(3)->transform());
    auto& flames = flameObject.AddComponent<ParticleSystem>();
    // Stopped by hand, so that playing flames can only have been started by the gun.
    flames.Stop();
    torch.flames = flameObject;
    auto& saw = AddGun<chainsaw>(*slots.at(0));
    auto& cutter =
        eng().CreateGameObject("blade", &slots.at(0)->transform()).AddComponent<BoxCollider>();
    saw.bladecollider = cutter;
    Ready();
    HoldFire(0.5);
    EXPECT_LT(torch.currentammo, 20);
    input().PressButton("Fire1");
    StepFrames(1);
    EXPECT_TRUE(flames.isPlaying());
    input().ReleaseButton("Fire1");
    StepFrames(1);
    EXPECT_FALSE(flames.isPlaying());

    slots.at(3)->SetActive(false);
    slots.at(0)->SetActive(true);
    // Time for the saw's ready clip. Its blade collider must be off by then, or an idle saw could
    // cut.
    StepSeconds(0.4);
    EXPECT_FALSE(cutter.enabled());
    input().PressButton("Fire1");
    StepFrames(2);
    EXPECT_TRUE(cutter.enabled());
    input().ReleaseButton("Fire1");
    StepFrames(1);
    EXPECT_FALSE(cutter.enabled());
}

// Takes "detonate" like the remote bomb.
class DetonateProbe : public Behaviour {
  public:
    // Static because the bomb is built inside the prefab's function and the test never holds a
    // pointer to the probe. It therefore has to be reset before use.
    static inline int detonations = 0;
    void detonate() { ++detonations; }
    MESSAGE_TABLE(DetonateProbe, Behaviour, Receiver("detonate", &DetonateProbe::detonate))
};

// Placing uses the last round, yet the next press must still detonate, so the placed bomb takes
// precedence over the empty clip.
TEST_F(FirearmTest, RemoterPlacesABombAndTheNextPressDetonatesItEvenWithNoneLeft) {
    DetonateProbe::detonations = 0;
    auto& gun = AddGun<remoter>(*slots.at(3));
    gun.currentammo = 1;
    gun.ammo = 0;
    gun.projectilePos = look->gameObject();
    gun.placeAnim = AnimClip("place", 0.4f);
    gun.bomb = Prefab("bomb", [](Engine& e) -> GameObject& {
        auto& placed = e.CreateGameObject("bomb");
        placed.AddComponent<DetonateProbe>();
        return placed;
    });
    Ready();
    // One long press places a single bomb and must not set it off. Detonating takes a new press,
    // so the button is held far beyond the 0.4 s placing clip.
    HoldFire(1.0);
    EXPECT_TRUE(gun.placedbomb);
    EXPECT_EQ(gun.currentammo, 0);
    EXPECT_EQ(DetonateProbe::detonations, 0);
    // Lets the gun see the button up, so the tap below counts as a separate press.
    StepFrames(1);
    input().TapButton("Fire1");
    StepFrames(1);
    EXPECT_EQ(DetonateProbe::detonations, 1);
    EXPECT_FALSE(gun.placedbomb);
}

// Uses the real bomb to check that the message name sent by the remoter is the one the bomb
// receives. placedbomb clears on the press, while the blast comes later.
TEST_F(FirearmTest, TheRemotersDetonateSetsOffARealRemoteBombAfterItsFuse) {
    auto& gun = AddGun<remoter>(*slots.at(3));
    gun.projectilePos = look->gameObject();
    gun.placeAnim = AnimClip("place", 0.4f);
    gun.bomb = Prefab("bomb", [](Engine& e) -> GameObject& {
        auto& placed = e.CreateGameObject("bomb");
        placed.AddComponent<remotebomb>().explosion =
            Prefab("bomb blast",
                   [](Engine& e2) -> GameObject& { return e2.CreateGameObject("bomb blast"); });
        return placed;
    });
    Ready();
    HoldFire(0.05);
    ASSERT_TRUE(gun.placedbomb);
    // Outlasts the 0.4 s placing clip, after which the gun takes the next press.
    StepSeconds(0.6);
    input().TapButton("Fire1");
    StepFrames(1);
    EXPECT_FALSE(gun.placedbomb);
    // Together with the 0.15 s below this brackets the fuse: no blast after about 0.7 s, and one
    // by about 0.87 s, when the bomb itself is gone.
    StepSeconds(0.7);
    EXPECT_FALSE(GameObject::Find("bomb blast"));
    StepSeconds(0.15);
    EXPECT_TRUE(GameObject::Find("bomb blast"));
    EXPECT_FALSE(GameObject::Find("bomb"));
}

// ---- the weapon holder's spring ----

class GunSpringTest : public testing_support::EngineTest {};

// The swing follows the change in the body's rotation, not its angle. The body stays turned by 30
// degrees, yet the holder returns to its own resting angle.
TEST_F(GunSpringTest, AFastTurnSwingsTheHolderWithinItsLimitAndItSettlesBackExactly) {
    auto& body = eng().CreateGameObject("body");
    auto& holder = eng().CreateGameObject("holder", &body.transform());
    // A resting angle other than zero shows that the swing is added to the holder's original
    // rotation and does not replace it.
    holder.transform().SetLocalEulerAngles({0, 5, 0});
    auto& spring = holder.AddComponent<gunSpring>();
    spring.yrotator = body;
    spring.xrotator = body;
    // Gives the spring a first frame to take in the starting rotation, so the 30 degrees below
    // arrive as a turn within one frame.
    StepFrames(1);
    body.transform().SetLocalEulerAngles({0, 30, 0});
    StepFrames(1);
    EXPECT_FLOAT_EQ(spring.yposition, 0.3f);  // clamped swing
    EXPECT_NEAR(holder.transform().localEulerAngles().y, 5 + 0.3f * spring.rotateamount, 1e-3f);
    StepSeconds(3);
    // Compared exactly, with no tolerance: the spring must come to rest at zero rather than creep
    // towards it forever.
    EXPECT_EQ(spring.yposition, 0);
    EXPECT_EQ(spring.y, 0);
    EXPECT_NEAR(holder.transform().localEulerAngles().y, 5, 1e-3f);
}

}  // namespace
