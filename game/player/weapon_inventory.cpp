/*
 * Keeps the player's weapons in parallel vectors indexed by slot and changes slots with timed
 * coroutines. Awake sizes the vectors and hides the weapons, Start draws the first one, and Update
 * finishes a cut switch, refreshes the texts, reads the input and compares the wanted hidden state
 * with the applied one. A switch keeps its two slots in members so that either the coroutine or a
 * later Update can complete it. The settings behaviour overwrites the owned flags in its own
 * Start, which relies on Awake having sized them, and pickups change the same inventory on
 * contact.
 */
#include "game/player/weapon_inventory.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/ui/text.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/spawn_template.h"
#include "game/progress/data_centre.h"

namespace game {

using engine::Input;
using engine::Time;

namespace {
// Seconds between telling the old weapon to retract and swapping the two objects.
constexpr float kSwitchTime = 0.5f;
constexpr float kHideTime = 0.15f;
// Must match the length of the equipped arrays, or the kinds would overlap or leave gaps in the
// slot order.
constexpr int kSlotsPerKind = 3;

void LogBadSlot(const engine::Component& owner, const char* list, int index, std::size_t size) {
    engine::Log::Error("'" + owner.name() + "': slot " + std::to_string(index) + " is outside " +
                       list + " (" + std::to_string(size) + " entries), the step is skipped");
}
}  // namespace

// ---- weaponselector ----

void weaponselector::Awake() {
    for (auto& weapon : Weapons) {
        if (weapon) weapon->SetActive(false);
    }
    currentWeapon = 3;
    grenade = 10;
    canswitch = true;
    // Every slot owned until MyWeaponSettings applies the shop's flags before the first frame.
    HaveWeapons.assign(Weapons.size(), true);
    // Filled only when empty, so reserves already set in the scene or by an earlier
    // InitCurrentWeaponAmmo survive.
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    FindHud();
}

void weaponselector::Start() {
    FindHud();
    StartCoroutine(selectWeapon(currentWeapon));
}

// Deactivation stops the routines midway. Their bookkeeping is put right here so that, once the
// player is shown again, a hide or unhide starts afresh and a cut switch is finished.
void weaponselector::OnDisable() {
    hideRoutineRunning_ = false;
    // switchTo_ is non-negative only while a switch waits, so a deactivation at other times leaves
    // nothing to finish.
    if (switchTo_ >= 0) switchCut_ = true;
}

void weaponselector::Update() {
    // Must come before the input. If a cut switch from 3 to 4 were still pending, a new one from 4
    // to 5 would overwrite the stored pair and slot 3 would stay active.
    if (switchCut_) CompleteSwitch();
    FindHud();
    WriteTexts();
    // A frame that starts a switch starts no hide or unhide; the difference is still there for the
    // next frame to act on.
    if (SwitchOnInput()) return;
    if (hideweapons != oldhideweapons && !hideRoutineRunning_) {
        StartCoroutine(hideweapons ? hidecurrentWeapon(currentWeapon)
                                   : unhidecurrentWeapon(currentWeapon));
    }
}

void weaponselector::FindHud() {
    if (!hudMenuController) hudMenuController = engine::FindObjectOfType<HudMenuController>();
}

void weaponselector::WriteTexts() {
    if (hudMenuController) ammotext = hudMenuController->AmmoText;
    const bool slotValid =
        currentWeapon >= 0 && static_cast<std::size_t>(currentWeapon) < WeaponsAmmo.size();
    if (!slotValid) {
        if (lastBadAmmoSlot_ != currentWeapon)
            LogBadSlot(*this, "WeaponsAmmo", currentWeapon, WeaponsAmmo.size());
        lastBadAmmoSlot_ = currentWeapon;
    } else {
        const int reserve = WeaponsAmmo.at(static_cast<std::size_t>(currentWeapon));
        if (currentammo != oldAmmo || reserve != oldTotalAmmo) {
            oldAmmo = currentammo;
            oldTotalAmmo = reserve;
            if (hudMenuController && ammotext) {
                // With 10 loaded and 30 in reserve the text is "10/30"; a reserve of -1 blanks it.
                ammotext->text = reserve == -1
                                     ? std::string()
                                     : std::to_string(currentammo) + "/" + std::to_string(reserve);
            }
        }
    }
    if (hudMenuController) {
        grenadetext = hudMenuController->grenadeText;
        // The text object is compared as well as the count, so a replaced HUD text is filled even
        // if the count is unchanged. The null start value forces the first write, even for zero
        // grenades.
        if (grenadetext && (grenade != shownGrenades_ || grenadetext.get() != shownGrenadesOn_)) {
            grenadetext->text = std::to_string(grenade);
            shownGrenades_ = grenade;
            shownGrenadesOn_ = grenadetext.get();
        }
    }
}

bool weaponselector::Owned(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < HaveWeapons.size() &&
           HaveWeapons.at(static_cast<std::size_t>(index));
}

// Cycling wraps round to the first owned slot, never to one the player does not own (an
// unequipped pistol in slot 0 would otherwise be drawn for free); with nothing else owned the
// current slot stays.
int weaponselector::NextWeaponSlot() const {
    const int count = static_cast<int>(HaveWeapons.size());
    // The last step comes back to the current slot, after all others were tried. With 9 slots,
    // slot 7 current and only 3 and 7 owned, it tries 8, 0, 1, 2 and returns 3. With no slots the
    // loop is skipped, so the modulo never divides by zero.
    for (int step = 1; step <= count; ++step) {
        const int i = (currentWeapon + step) % count;
        if (Owned(i)) return i;
    }
    return currentWeapon;
}

int weaponselector::PreviousWeaponSlot() const {
    const int count = static_cast<int>(HaveWeapons.size());
    for (int step = 1; step <= count; ++step) {
        // C++ keeps the sign in a remainder, so count is added back: from slot 0 of 9, step 1
        // gives -1, then 8.
        const int i = ((currentWeapon - step) % count + count) % count;
        if (Owned(i)) return i;
    }
    return currentWeapon;
}

bool weaponselector::SwitchOnInput() {
    const float axis = Input::GetAxis("CycleWeapons");
    const float now = Time::time();
    // The comparison is strict and nextselect starts at 2 by default, so input cannot switch
    // weapons during the first two seconds of game time.
    const bool ready = now > nextselect && canswitch;
    int slot = -1;
    // The positive axis switches even while the weapons are hidden; the others wait.
    if ((axis > 0 && ready) || (Input::GetButtonDown("CycleWeapons") && ready && !hideweapons)) {
        slot = NextWeaponSlot();
    } else if (axis < 0 && ready && !hideweapons) {
        slot = PreviousWeaponSlot();
    }
    if (slot < 0) return false;
    // The interval is spent even when the search returns the current slot. With the default of 2,
    // a request at 10 s blocks the next until after 12 s.
    nextselect = now + selectInterval;
    previousWeapon = currentWeapon;
    currentWeapon = slot;
    if (currentWeapon == previousWeapon) return false;
    playSwithSound();
    // selectWeapon reads previousWeapon as the slot to retract, so both slot fields must be
    // updated before this call.
    StartCoroutine(selectWeapon(currentWeapon));
    return true;
}

engine::GameObject* weaponselector::SlotObject(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Weapons.size()) {
        LogBadSlot(*this, "Weapons", index, Weapons.size());
        return nullptr;
    }
    const auto& weapon = Weapons.at(static_cast<std::size_t>(index));
    if (!weapon) {
        LogMissing(*this, "Weapons[" + std::to_string(index) + "]");
        return nullptr;
    }
    return weapon.get();
}

int* weaponselector::SlotAmmo(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= WeaponsAmmo.size()) {
        LogBadSlot(*this, "WeaponsAmmo", index, WeaponsAmmo.size());
        return nullptr;
    }
    // The pointer is good only until WeaponsAmmo is resized or reassigned, so use it at once and
    // do not store it.
    return &WeaponsAmmo.at(static_cast<std::size_t>(index));
}

void weaponselector::PickAmmo(int weaponnumber, int ammo) {
    int* reserve = SlotAmmo(weaponnumber);
    if (reserve == nullptr) return;
    *reserve += ammo;
    // Other weapons only have their reserve raised. The drawn one is also sent the new total, not
    // the amount picked up: 30 plus 10 sends 40.
    if (weaponnumber != currentWeapon) return;
    if (engine::GameObject* weapon = SlotObject(currentWeapon)) {
        weapon->BroadcastMessage("pickAmmo", *reserve, engine::SendMessageOptions::RequireReceiver);
    }
}

void weaponselector::InitCurrentWeaponAmmo(int ammo) {
    // Allows a call before Awake has sized the reserves; Awake then keeps them.
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    if (int* reserve = SlotAmmo(currentWeapon)) *reserve += ammo;
}

// Replaces the reserve where InitCurrentWeaponAmmo adds to it: with 20 stored, passing 5 leaves 5
// here but 25 there.
void weaponselector::UpdateCurrentWeaponAmmo(int ammo) {
    if (int* reserve = SlotAmmo(currentWeapon)) *reserve = ammo;
}

void weaponselector::showAIM(bool show) {
    if (AIM) AIM->SetActive(show);
}

void weaponselector::playSwithSound() {
    if (myaudioSource && switchsound) myaudioSource->PlayOneShot(switchsound, 1);
}

engine::Routine weaponselector::selectWeapon(int index) {
    const int from = previousWeapon;
    // There is room for one pending pair. The default selectInterval of 2 s outlasts the 0.5 s
    // wait, which keeps switches made by input from overlapping.
    switchFrom_ = from;
    switchTo_ = index;
    switchCut_ = false;
    if (engine::GameObject* old = SlotObject(from)) old->BroadcastMessage("doRetract");
    co_await engine::Seconds(kSwitchTime);
    CompleteSwitch();
}

void weaponselector::CompleteSwitch() {
    const int from = switchFrom_;
    const int to = switchTo_;
    // Cleared before the objects are touched, so a second call finds no target and returns without
    // doing anything.
    switchFrom_ = switchTo_ = -1;
    switchCut_ = false;
    if (to < 0) return;
    // The old slot goes off before the new one comes on; if both are the same slot, the weapon
    // ends up active.
    if (engine::GameObject* old = SlotObject(from)) old->SetActive(false);
    if (engine::GameObject* drawn = SlotObject(to)) {
        drawn->SetActive(true);
        drawn->BroadcastMessage("doNormal");
    }
}

// Both routines record the state they applied, so a change starts one routine, not one per
// frame of the wait, and a change back during the wait is applied after it.
engine::Routine weaponselector::hidecurrentWeapon(int index) {
    hideRoutineRunning_ = true;
    if (engine::GameObject* weapon = SlotObject(index)) weapon->BroadcastMessage("doRetract");
    co_await engine::Seconds(kHideTime);
    // The slot is looked up again because its object may have gone during the wait.
    if (engine::GameObject* weapon = SlotObject(index)) weapon->SetActive(false);
    oldhideweapons = true;
    hideRoutineRunning_ = false;
}

engine::Routine weaponselector::unhidecurrentWeapon(int index) {
    hideRoutineRunning_ = true;
    co_await engine::Seconds(kHideTime);
    if (engine::GameObject* weapon = SlotObject(index)) {
        weapon->SetActive(true);
        weapon->BroadcastMessage("doNormal");
    }
    oldhideweapons = false;
    hideRoutineRunning_ = false;
}

// ---- MyWeaponSettings ----

void MyWeaponSettings::Start() {
    // The equipped flags are read from DataCentre below, so the saved values must be loaded first.
    DataCentre::Load();
    UpdateTheEquiping();
}

void MyWeaponSettings::UpdateTheEquiping() {
    auto selector = GetComponent<weaponselector>();
    if (!selector) {
        LogMissing(*this, "weaponselector");
        return;
    }
    auto& owned = selector->HaveWeapons;
    // Slots beyond the three kinds are not set again below, so they end up not owned. A weapon
    // gained from a pickup is also lost here unless its equipped flag is 1.
    for (std::size_t i = 0; i < owned.size() && i < selector->Weapons.size(); ++i)
        owned.at(i) = false;
    auto equip = [&](std::size_t firstSlot, const std::array<int, 3>& equipped) {
        for (std::size_t k = 0; k < equipped.size(); ++k) {
            const std::size_t slot = firstSlot + k;
            if (slot >= owned.size()) {
                LogBadSlot(*this, "HaveWeapons", static_cast<int>(slot), owned.size());
                continue;
            }
            owned.at(slot) = equipped.at(k) == 1;
        }
    };
    // Pistols fill slots 0 to 2, shotguns 3 to 5 and rocket launchers 6 to 8, so ShotGunEquiped[1]
    // decides slot 4.
    equip(0 * kSlotsPerKind, DataCentre::PistolEquiped);
    equip(1 * kSlotsPerKind, DataCentre::ShotGunEquiped);
    equip(2 * kSlotsPerKind, DataCentre::RocketLauncherEquiped);
    if (WeaponType > 7) WeaponType = 1;
}

// ---- pickups ----

void InventoryPickup::Start() {
    // References set in the scene win; the search by name runs only for an empty one.
    if (!player) player = engine::GameObject::Find("playerController");
    if (player && !inventory) inventory = player->GetComponent<weaponselector>();
}

void InventoryPickup::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // Without an inventory the pickup stays in the level, because the return comes before Destroy.
    if (!inventory) {
        LogMissing(*this, "inventory");
        return;
    }
    GiveTo(*inventory);
    inventory->playSwithSound();
    engine::Destroy(gameObject());
}

// Changes ownership only: the weapon is not drawn, but cycling can now reach its slot.
void TriggerWeapon::GiveTo(weaponselector& target) {
    if (weaponNumber < 0 || static_cast<std::size_t>(weaponNumber) >= target.HaveWeapons.size()) {
        LogBadSlot(*this, "HaveWeapons", weaponNumber, target.HaveWeapons.size());
        return;
    }
    target.HaveWeapons.at(static_cast<std::size_t>(weaponNumber)) = true;
}

}  // namespace game
