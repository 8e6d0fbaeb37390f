#pragma once
// The player's weapon inventory: owned slots, reserves, switching with retract-and-draw, hiding
// on ladders and the HUD's ammunition and grenade texts; the shop's equipped flags filling it;
// and the level pickups that add ammunition, grenades or a weapon.

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "game/player/projectiles.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class Text;
}  // namespace engine

namespace game {

class HudMenuController;

// On the player object. The grenade count is the inherited `grenade`.
class weaponselector : public GrenadeInventory {
  public:
    int currentWeapon = 3;
    std::vector<engine::Ref<engine::GameObject>> Weapons;  // one per slot, in slot order
    std::vector<bool> HaveWeapons;                         // owned flag per slot
    std::vector<int> WeaponsAmmo;  // reserve per slot; -1 = no ammunition text
    float lastGrenade = 0;
    float selectInterval = 2;
    float nextselect = 2;
    int previousWeapon = 0;
    std::shared_ptr<const engine::AudioClip> switchsound;
    engine::Ref<engine::AudioSource> myaudioSource;
    bool canswitch = true;
    bool hideweapons = false;  // wanted hidden state, written by the locomotion every frame
    bool oldhideweapons = false;
    engine::Ref<engine::Text> ammotext;
    engine::Ref<engine::Text> grenadetext;
    int currentammo = 10;
    engine::Ref<engine::GameObject> AIM;  // the crosshair
    engine::Ref<HudMenuController> hudMenuController;
    int oldAmmo = -1;
    int oldTotalAmmo = -1;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void PickAmmo(int weaponnumber, int ammo);
    void InitCurrentWeaponAmmo(int ammo);
    void UpdateCurrentWeaponAmmo(int ammo);
    void showAIM(bool show);
    void playSwithSound();
    engine::Routine selectWeapon(int index);
    engine::Routine hidecurrentWeapon(int index);
    engine::Routine unhidecurrentWeapon(int index);

    // The slot "next" and "previous" would pick from currentWeapon.
    int NextWeaponSlot() const;
    int PreviousWeaponSlot() const;

  private:
    void FindHud();
    void WriteTexts();
    bool SwitchOnInput();
    // The weapon object in a slot; null, with a logged error, when the slot holds none.
    engine::GameObject* SlotObject(int index) const;
    // The reserve entry of a slot; null, with a logged error, when there is none.
    int* SlotAmmo(int index);
    bool Owned(int index) const;

    // The end of a switch: the old slot put away, the new one drawn. Also run at the next frame
    // when a deactivation (the pause hides the player) cut the switch's wait short.
    void CompleteSwitch();

    bool hideRoutineRunning_ = false;  // a hide or unhide is under way
    int switchFrom_ = -1;              // the switch under way, -1 when none
    int switchTo_ = -1;
    bool switchCut_ = false;
    int lastBadAmmoSlot_ = -1;  // logged once, not every frame
    // The grenade count the text shows, and which text that is: formatted only on a change.
    int shownGrenades_ = 0;
    const engine::Text* shownGrenadesOn_ = nullptr;
};

// On the player object beside the inventory: ownership from the shop's equipped flags.
class MyWeaponSettings : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> Weapons;  // kept for scene data; not read
    int WeaponType = 1;
    bool isSwitch = false;  // kept for scene data; not read

    void Start() override;
    void UpdateTheEquiping();
    void CheckingEquiping() {}
};

// Scene data only.
class SetPlayerWeapon : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> weapons;
};

// Shared by the pickups: finds the player's inventory and acts once when the player enters.
class InventoryPickup : public engine::Behaviour {
  public:
    engine::Ref<weaponselector> inventory;
    engine::Ref<engine::GameObject> player;  // found by the name "playerController"

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    virtual void GiveTo(weaponselector& target) = 0;
};

class TriggerClip : public InventoryPickup {
  public:
    int weaponNumber = 0;
    int ammo = 0;

  protected:
    void GiveTo(weaponselector& target) override { target.PickAmmo(weaponNumber, ammo); }
};

class grenadepickup : public InventoryPickup {
  protected:
    void GiveTo(weaponselector& target) override { target.grenade += 1; }
};

class TriggerWeapon : public InventoryPickup {
  public:
    int weaponNumber = 0;

  protected:
    void GiveTo(weaponselector& target) override;
};

}  // namespace game
