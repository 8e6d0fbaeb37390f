/*
 * Sells and equips weapons of three kinds with one set of steps. The named button handlers only
 * pass a kind and a weapon index to the shared steps, which find the saved arrays and currency
 * through RecordOf and the screen objects through FieldsOf. A purchase takes two calls: Buy notes
 * the weapon and opens the pop-up, then ConfirmBuy pays or reports too little money. No step
 * redraws the slots itself; Update rebuilds them from DataCentre each frame. Since Update also
 * reloads the record each frame, a step that changes it must save before returning.
 */
#include "game/frontend/weapon_shop.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/ui/panel_switcher.h"
#include "engine/ui/text.h"
#include "game/frontend/screen_helpers.h"
#include "game/progress/data_centre.h"
#include "game/services/ad_manager.h"

namespace game {

namespace {

using Shop = WeaponSelectionController;

constexpr int kInterstitialSequence = 1;

// The part of the progress record one kind of weapon uses.
struct KindRecord {
    // These are references into DataCentre, so writing through a KindRecord, even a const one,
    // changes the shared progress record. Only the prices are read-only here.
    std::array<int, kWeaponsPerKind>& owned;
    std::array<int, kWeaponsPerKind>& equipped;
    const std::array<int, kWeaponsPerKind>& price;
    int& balance;  // Coins for pistols and shotguns, Diamonds for rocket launchers
};

// Binds the kind to its arrays and currency without copying. Rocket launchers leave the switch and
// use the return below it, which also gives the function a result on every path.
KindRecord RecordOf(WeaponKind kind) {
    switch (kind) {
        case WeaponKind::Pistol:
            return {DataCentre::UnlockPistol, DataCentre::PistolEquiped, DataCentre::PistolPrice,
                    DataCentre::Coins};
        case WeaponKind::ShotGun:
            return {DataCentre::UnlockShotGun, DataCentre::ShotGunEquiped, DataCentre::ShotGunPrice,
                    DataCentre::Coins};
        case WeaponKind::RocketLauncher:
            break;
    }
    return {DataCentre::UnlockRocketLauncher, DataCentre::RocketLauncherEquiped,
            DataCentre::RocketLauncherPrice, DataCentre::Diamonds};
}

// The entries must stand in the order of WeaponKind, because FieldsOf uses the enum value as the
// index. Within an entry, slot position i is weapon index i in the saved arrays. Each name must
// match the member pointer beside it, since a scene builder wires objects by these pairs.
constexpr std::array<Shop::KindFields, kWeaponKinds> kFields{{
    {WeaponKind::Pistol,
     "Pistol",
     "BuyPopUp_Pistol",
     &Shop::BuyPopUp_Pistol,
     "notEnoughDollarspopup",
     &Shop::notEnoughDollarspopup,
     &Shop::NewPistolID,
     {{
         {"_pistol1lock", &Shop::_pistol1lock, "_pistol1Unlocked", &Shop::_pistol1Unlocked,
          "Pistol1Equip", &Shop::Pistol1Equip, "Pistol1Unequip", &Shop::Pistol1Unequip},
         {"_pistol2lock", &Shop::_pistol2lock, "_pistol2Unlocked", &Shop::_pistol2Unlocked,
          "Pistol2Equip", &Shop::Pistol2Equip, "Pistol2Unequip", &Shop::Pistol2Unequip},
         {"_pistol3lock", &Shop::_pistol3lock, "_pistol3Unlocked", &Shop::_pistol3Unlocked,
          "Pistol3Equip", &Shop::Pistol3Equip, "Pistol3Unequip", &Shop::Pistol3Unequip},
     }}},
    {WeaponKind::ShotGun,
     "ShotGun",
     "BuyPopUp_ShotGun",
     &Shop::BuyPopUp_ShotGun,
     "notEnoughDollarspopup",
     &Shop::notEnoughDollarspopup,
     &Shop::NewShotGunID,
     {{
         {"_shotgun1lock", &Shop::_shotgun1lock, "_shotgun1Unlocked", &Shop::_shotgun1Unlocked,
          "ShotGun1Equip", &Shop::ShotGun1Equip, "ShotGun1Unequip", &Shop::ShotGun1Unequip},
         {"_shotgun2lock", &Shop::_shotgun2lock, "_shotgun2Unlocked", &Shop::_shotgun2Unlocked,
          "ShotGun2Equip", &Shop::ShotGun2Equip, "ShotGun2Unequip", &Shop::ShotGun2Unequip},
         {"_shotgun3lock", &Shop::_shotgun3lock, "_shotgun3Unlocked", &Shop::_shotgun3Unlocked,
          "ShotGun3Equip", &Shop::ShotGun3Equip, "ShotGun3Unequip", &Shop::ShotGun3Unequip},
     }}},
    {WeaponKind::RocketLauncher,
     "RocketLauncher",
     "BuyPopUp_RocketLauncher",
     &Shop::BuyPopUp_RocketLauncher,
     "notEnoughDiamondspopup",
     &Shop::notEnoughDiamondspopup,
     &Shop::NewRocketLauncherID,
     {{
         {"_rocketlauncher1lock", &Shop::_rocketlauncher1lock, "_rocketlauncher1Unlocked",
          &Shop::_rocketlauncher1Unlocked, "RocketLauncher1Equip", &Shop::RocketLauncher1Equip,
          "RocketLauncher1Unequip", &Shop::RocketLauncher1Unequip},
         {"_rocketlauncher2lock", &Shop::_rocketlauncher2lock, "_rocketlauncher2Unlocked",
          &Shop::_rocketlauncher2Unlocked, "RocketLauncher2Equip", &Shop::RocketLauncher2Equip,
          "RocketLauncher2Unequip", &Shop::RocketLauncher2Unequip},
         {"_rocketlauncher3lock", &Shop::_rocketlauncher3lock, "_rocketlauncher3Unlocked",
          &Shop::_rocketlauncher3Unlocked, "RocketLauncher3Equip", &Shop::RocketLauncher3Equip,
          "RocketLauncher3Unequip", &Shop::RocketLauncher3Unequip},
     }}},
}};

const Shop::KindFields& FieldsOf(WeaponKind kind) {
    return kFields[static_cast<std::size_t>(kind)];
}

// Must pass before an index is converted to an unsigned type or used on the arrays: 0, 1 and 2
// pass, -1 and 3 do not.
bool IsWeaponIndex(int weapon) {
    return weapon >= 0 && weapon < kWeaponsPerKind;
}

// Scene data passed a weapon that does not exist; the step is skipped.
void LogBadWeapon(std::string_view operation, const Shop::KindFields& fields, int weapon) {
    // The operation and the kind's name join into the button handler's name, for example "Buy" and
    // "Pistol" into "BuyPistol".
    engine::Log::Error("WeaponSelectionController: " + std::string(operation) +
                       std::string(fields.name) + " got weapon index " + std::to_string(weapon) +
                       "; expected 0 to 2");
}

}  // namespace

// The temporary KindRecord ends here, but the returned reference is to DataCentre's own price
// array and stays usable.
const std::array<int, kWeaponsPerKind>& WeaponPrices(WeaponKind kind) {
    return RecordOf(kind).price;
}

const std::array<Shop::KindFields, kWeaponKinds>& WeaponSelectionController::Fields() {
    return kFields;
}

void WeaponSelectionController::OnEnable() {
    // Loaded first, because the balances and rows below are drawn from the record.
    DataCentre::Load();
    SetSecondBanner(true);
    // The first frame on screen already shows the current rows.
    ShowBalances();
    CheckPistol();
    CheckShotGun();
    CheckRocketLauncher();
}

void WeaponSelectionController::Start() {
    // Both links are dereferenced below, so either one missing ends the step; the rest of the shop
    // still works without an opened panel.
    if (!PanelManager || !SMGAnimator) {
        engine::Log::Error(
            "WeaponSelectionController: PanelManager or SMGAnimator is not set; the shotgun "
            "panel is not opened");
        return;
    }
    PanelManager->OpenPanel(*SMGAnimator);
}

void WeaponSelectionController::OnDisable() {
    SetSecondBanner(false);
}

void WeaponSelectionController::Update() {
    // Replaces the values in memory with the stored record, so a purchase or equip that was not
    // saved before this point would be lost.
    DataCentre::Load();
    ShowBalances();
    DataCentre::Save();
    CheckPistol();
    CheckShotGun();
    CheckRocketLauncher();
}

void WeaponSelectionController::ShowBalances() {
    ShowNumber(totalCoins, DataCentre::Coins);
    ShowNumber(totalDiamonds, DataCentre::Diamonds);
}

void WeaponSelectionController::CheckPistol() {
    CheckRow(WeaponKind::Pistol);
}
void WeaponSelectionController::CheckShotGun() {
    CheckRow(WeaponKind::ShotGun);
}
void WeaponSelectionController::CheckRocketLauncher() {
    CheckRow(WeaponKind::RocketLauncher);
}

// Derives the four objects of each slot from the two saved flags and keeps no state of its own, so
// it can run at any time and repeatedly. An owned, unequipped weapon shows its owned badge and
// equip button; a weapon not owned shows only its lock.
void WeaponSelectionController::CheckRow(WeaponKind kind) {
    const KindRecord record = RecordOf(kind);
    const KindFields& fields = FieldsOf(kind);
    for (std::size_t i = 0; i < fields.slots.size(); ++i) {
        const SlotFields& slot = fields.slots[i];
        // Only the value 1 counts as owned; any other number shows the slot as locked.
        const bool owned = record.owned[i] == 1;
        // Ownership is required too, so an equipped flag on a weapon that is not owned never shows
        // the unequip button.
        const bool equipped = owned && record.equipped[i] == 1;
        SetShown(this->*slot.lock, !owned);
        SetShown(this->*slot.unlocked, owned);
        SetShown(this->*slot.equip, owned && !equipped);
        SetShown(this->*slot.unequip, equipped);
    }
}

// Charges nothing: it only records the choice and opens the pop-up with its backdrop. The index is
// checked first, so a bad one leaves an earlier pending choice untouched.
void WeaponSelectionController::Buy(WeaponKind kind, int weapon) {
    const KindFields& fields = FieldsOf(kind);
    if (!IsWeaponIndex(weapon)) {
        LogBadWeapon("Buy", fields, weapon);
        return;
    }
    // Each kind has its own pending field, so choosing a shotgun does not disturb a pending
    // pistol.
    this->*fields.pendingID = weapon;
    SetShown(this->*fields.buyPopUp, true);
    SetShown(popup, true);
}

// Completes the purchase that Buy prepared. The confirmation pop-up closes in either outcome, but
// the backdrop closes only after a successful payment.
void WeaponSelectionController::ConfirmBuy(WeaponKind kind) {
    const KindFields& fields = FieldsOf(kind);
    const int weapon = this->*fields.pendingID;
    // Checked again because the pending index is a public field that can be set without going
    // through Buy.
    if (!IsWeaponIndex(weapon)) {
        LogBadWeapon("Yes", fields, weapon);
        return;
    }
    const KindRecord record = RecordOf(kind);
    const auto i = static_cast<std::size_t>(weapon);
    const int price = record.price.at(i);
    SetShown(this->*fields.buyPopUp, false);
    // A balance equal to the price is enough. With a price of 300, a balance of 300 buys the
    // weapon and leaves 0, while 299 opens the "not enough" pop-up and changes nothing in the
    // record.
    if (record.balance < price) {
        SetShown(this->*fields.notEnoughPopUp, true);  // the backdrop stays behind it
        return;
    }
    record.balance -= price;
    record.owned.at(i) = 1;
    // Payment and ownership are both set before this single save, so the stored record gets them
    // together. The weapon is not equipped by buying it.
    DataCentre::Save();
    SetShown(popup, false);
}

// The pending index stays as it was; the next Buy of this kind overwrites it.
void WeaponSelectionController::CancelBuy(WeaponKind kind) {
    SetShown(this->*FieldsOf(kind).buyPopUp, false);
    SetShown(popup, false);
}

// Takes the pop-up field rather than a kind, because pistols and shotguns share the dollars
// pop-up. It also hides the backdrop that ConfirmBuy left showing.
void WeaponSelectionController::CloseNotEnough(ObjectField notEnoughPopUp) {
    SetShown(this->*notEnoughPopUp, false);
    SetShown(popup, false);
}

// Writes the whole row in one pass, which keeps at most one weapon of the kind equipped: index 1
// gives 0, 1, 0. An index outside the row would clear all three, so callers pass 0 to 2.
void WeaponSelectionController::Equip(WeaponKind kind, int weapon) {
    auto& equipped = RecordOf(kind).equipped;
    for (std::size_t i = 0; i < equipped.size(); ++i) {
        equipped[i] = static_cast<int>(i) == weapon ? 1 : 0;
    }
    DataCentre::Save();
}

// Clears one flag and leaves the others alone. The at() call throws on an index outside the row;
// the handlers below pass fixed values from 0 to 2.
void WeaponSelectionController::UnEquip(WeaponKind kind, int weapon) {
    RecordOf(kind).equipped.at(static_cast<std::size_t>(weapon)) = 0;
    DataCentre::Save();
}

// The scene's buttons call these.
void WeaponSelectionController::BuyPistol(int PistolID) {
    Buy(WeaponKind::Pistol, PistolID);
}
void WeaponSelectionController::BuyShotGun(int ShotGunID) {
    Buy(WeaponKind::ShotGun, ShotGunID);
}
void WeaponSelectionController::BuyRocketLauncher(int RocketLauncherID) {
    Buy(WeaponKind::RocketLauncher, RocketLauncherID);
}

void WeaponSelectionController::YesPistol() {
    ConfirmBuy(WeaponKind::Pistol);
}
void WeaponSelectionController::YesShotGun() {
    ConfirmBuy(WeaponKind::ShotGun);
}
void WeaponSelectionController::YesRocketLauncher() {
    ConfirmBuy(WeaponKind::RocketLauncher);
}

void WeaponSelectionController::NoPistol() {
    CancelBuy(WeaponKind::Pistol);
}
void WeaponSelectionController::NoShotGun() {
    CancelBuy(WeaponKind::ShotGun);
}
void WeaponSelectionController::NoRocketLauncher() {
    CancelBuy(WeaponKind::RocketLauncher);
}

void WeaponSelectionController::OkayDontHaveEnoughDollars() {
    CloseNotEnough(&Shop::notEnoughDollarspopup);
}
void WeaponSelectionController::OkayDontHaveEnoughDiamonds() {
    CloseNotEnough(&Shop::notEnoughDiamondspopup);
}

// Handler names count from 1 and weapon indexes from 0, so Pistol1 is index 0. The same shift
// holds for the other equip and unequip handlers.
void WeaponSelectionController::Equip_Pistol1() {
    Equip(WeaponKind::Pistol, 0);
}
void WeaponSelectionController::Equip_Pistol2() {
    Equip(WeaponKind::Pistol, 1);
}
void WeaponSelectionController::Equip_Pistol3() {
    Equip(WeaponKind::Pistol, 2);
}
void WeaponSelectionController::Equip_ShotGun1() {
    Equip(WeaponKind::ShotGun, 0);
}
void WeaponSelectionController::Equip_ShotGun2() {
    Equip(WeaponKind::ShotGun, 1);
}
void WeaponSelectionController::Equip_ShotGun3() {
    Equip(WeaponKind::ShotGun, 2);
}
void WeaponSelectionController::Equip_RocketLauncher1() {
    Equip(WeaponKind::RocketLauncher, 0);
}
void WeaponSelectionController::Equip_RocketLauncher2() {
    Equip(WeaponKind::RocketLauncher, 1);
}
void WeaponSelectionController::Equip_RocketLauncher3() {
    Equip(WeaponKind::RocketLauncher, 2);
}

void WeaponSelectionController::UnEquip_Pistol1() {
    UnEquip(WeaponKind::Pistol, 0);
}
void WeaponSelectionController::UnEquip_Pistol2() {
    UnEquip(WeaponKind::Pistol, 1);
}
void WeaponSelectionController::UnEquip_Pistol3() {
    UnEquip(WeaponKind::Pistol, 2);
}
void WeaponSelectionController::UnEquip_ShotGun1() {
    UnEquip(WeaponKind::ShotGun, 0);
}
void WeaponSelectionController::UnEquip_ShotGun2() {
    UnEquip(WeaponKind::ShotGun, 1);
}
void WeaponSelectionController::UnEquip_ShotGun3() {
    UnEquip(WeaponKind::ShotGun, 2);
}
void WeaponSelectionController::UnEquip_RocketLauncher1() {
    UnEquip(WeaponKind::RocketLauncher, 0);
}
void WeaponSelectionController::UnEquip_RocketLauncher2() {
    UnEquip(WeaponKind::RocketLauncher, 1);
}
void WeaponSelectionController::UnEquip_RocketLauncher3() {
    UnEquip(WeaponKind::RocketLauncher, 2);
}

void WeaponSelectionController::NextWeaponAd() {
    // Without an ad manager the button does nothing, and the shop carries on.
    if (auto ads = AdManager::Instance()) ads->ShowSequence(kInterstitialSequence);
}

}  // namespace game
