#pragma once
// The weapon shop: buy and equip three pistols, three shotguns (paid in Coins) and three rocket
// launchers (paid in Diamonds). Ownership and the equipped choice live in DataCentre and are
// saved at once, so the next level's inventory sees them.
//
// While open the screen reloads the progress record, shows the balances, saves the record and
// refreshes every slot's badges and buttons each frame. A slot shows its lock badge while the
// weapon is not owned (the buy button sits on it), its owned badge while owned, and then the
// equip or the unequip button. At most one weapon of a kind is equipped; a kind may have none.

#include <array>
#include <string_view>

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class Animator;
class Text;
class PanelSwitcher;
}  // namespace engine

namespace game {

enum class WeaponKind { Pistol, ShotGun, RocketLauncher };
inline constexpr int kWeaponKinds = 3;
inline constexpr int kWeaponsPerKind = 3;

// The prices of one kind's weapons, in its currency (coins, or diamonds for rocket launchers).
const std::array<int, kWeaponsPerKind>& WeaponPrices(WeaponKind kind);

class WeaponSelectionController : public IMenuController {
  public:
    engine::Ref<engine::GameObject> popup;  // the backdrop behind every pop-up
    engine::Ref<engine::PanelSwitcher> PanelManager;
    engine::Ref<engine::Animator> SMGAnimator;  // the shotgun panel, opened first

    // Per slot n (weapon n-1): lock badge (not owned), owned badge, equip and unequip buttons.
    engine::Ref<engine::GameObject> _pistol1lock, _pistol2lock, _pistol3lock;
    engine::Ref<engine::GameObject> _pistol1Unlocked, _pistol2Unlocked, _pistol3Unlocked;
    engine::Ref<engine::GameObject> Pistol1Equip, Pistol2Equip, Pistol3Equip;
    engine::Ref<engine::GameObject> Pistol1Unequip, Pistol2Unequip, Pistol3Unequip;

    engine::Ref<engine::GameObject> _shotgun1lock, _shotgun2lock, _shotgun3lock;
    engine::Ref<engine::GameObject> _shotgun1Unlocked, _shotgun2Unlocked, _shotgun3Unlocked;
    engine::Ref<engine::GameObject> ShotGun1Equip, ShotGun2Equip, ShotGun3Equip;
    engine::Ref<engine::GameObject> ShotGun1Unequip, ShotGun2Unequip, ShotGun3Unequip;

    engine::Ref<engine::GameObject> _rocketlauncher1lock, _rocketlauncher2lock,
        _rocketlauncher3lock;
    engine::Ref<engine::GameObject> _rocketlauncher1Unlocked, _rocketlauncher2Unlocked,
        _rocketlauncher3Unlocked;
    engine::Ref<engine::GameObject> RocketLauncher1Equip, RocketLauncher2Equip,
        RocketLauncher3Equip;
    engine::Ref<engine::GameObject> RocketLauncher1Unequip, RocketLauncher2Unequip,
        RocketLauncher3Unequip;

    engine::Ref<engine::Text> totalCoins;     // shows Coins
    engine::Ref<engine::Text> totalDiamonds;  // shows Diamonds

    engine::Ref<engine::GameObject> notEnoughDollarspopup;
    engine::Ref<engine::GameObject> notEnoughDiamondspopup;
    engine::Ref<engine::GameObject> BuyPopUp_Pistol;
    engine::Ref<engine::GameObject> BuyPopUp_ShotGun;
    engine::Ref<engine::GameObject> BuyPopUp_RocketLauncher;

    // The weapon (0 to 2) whose buy waits for confirmation in each kind's pop-up.
    int NewPistolID = 0;
    int NewShotGunID = 0;
    int NewRocketLauncherID = 0;

    // Buy buttons: note the weapon and ask for confirmation. An index outside 0-2 is logged and
    // ignored.
    void BuyPistol(int PistolID);
    void BuyShotGun(int ShotGunID);
    void BuyRocketLauncher(int RocketLauncherID);

    // Confirm the pending buy: pay and own it, or show the "not enough" pop-up.
    void YesPistol();
    void YesShotGun();
    void YesRocketLauncher();
    // Close the confirmation pop-up; nothing else changes.
    void NoPistol();
    void NoShotGun();
    void NoRocketLauncher();

    void OkayDontHaveEnoughDollars();
    void OkayDontHaveEnoughDiamonds();

    // Equip weapon n-1 of a kind (and unequip the kind's others); unequip leaves it without.
    void Equip_Pistol1();
    void Equip_Pistol2();
    void Equip_Pistol3();
    void Equip_ShotGun1();
    void Equip_ShotGun2();
    void Equip_ShotGun3();
    void Equip_RocketLauncher1();
    void Equip_RocketLauncher2();
    void Equip_RocketLauncher3();
    void UnEquip_Pistol1();
    void UnEquip_Pistol2();
    void UnEquip_Pistol3();
    void UnEquip_ShotGun1();
    void UnEquip_ShotGun2();
    void UnEquip_ShotGun3();
    void UnEquip_RocketLauncher1();
    void UnEquip_RocketLauncher2();
    void UnEquip_RocketLauncher3();

    // An interstitial, if one has loaded.
    void NextWeaponAd();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;  // the shop's own refresh; the Back key does nothing here

    // The shop's fields as the scene names them, per kind and slot, so a scene builder can
    // create objects under these names and wire them (`shop.*slot.lock = ...`).
    using ObjectField = engine::Ref<engine::GameObject> WeaponSelectionController::*;
    struct SlotFields {
        std::string_view lockName;
        ObjectField lock;
        std::string_view unlockedName;
        ObjectField unlocked;
        std::string_view equipName;
        ObjectField equip;
        std::string_view unequipName;
        ObjectField unequip;
    };
    struct KindFields {
        WeaponKind kind;
        std::string_view name;  // "Pistol", "ShotGun", "RocketLauncher": the operations' suffix
        std::string_view buyPopUpName;
        ObjectField buyPopUp;
        std::string_view notEnoughPopUpName;  // shared by the kinds of one currency
        ObjectField notEnoughPopUp;
        int WeaponSelectionController::*pendingID;
        std::array<SlotFields, kWeaponsPerKind> slots;
    };
    static const std::array<KindFields, kWeaponKinds>& Fields();

    MESSAGE_TABLE(
        WeaponSelectionController, IMenuController,
        Receiver("BuyPistol", &WeaponSelectionController::BuyPistol),
        Receiver("BuyShotGun", &WeaponSelectionController::BuyShotGun),
        Receiver("BuyRocketLauncher", &WeaponSelectionController::BuyRocketLauncher),
        Receiver("YesPistol", &WeaponSelectionController::YesPistol),
        Receiver("YesShotGun", &WeaponSelectionController::YesShotGun),
        Receiver("YesRocketLauncher", &WeaponSelectionController::YesRocketLauncher),
        Receiver("NoPistol", &WeaponSelectionController::NoPistol),
        Receiver("NoShotGun", &WeaponSelectionController::NoShotGun),
        Receiver("NoRocketLauncher", &WeaponSelectionController::NoRocketLauncher),
        Receiver("OkayDontHaveEnoughDollars",
                 &WeaponSelectionController::OkayDontHaveEnoughDollars),
        Receiver("OkayDontHaveEnoughDiamonds",
                 &WeaponSelectionController::OkayDontHaveEnoughDiamonds),
        Receiver("Equip_Pistol1", &WeaponSelectionController::Equip_Pistol1),
        Receiver("Equip_Pistol2", &WeaponSelectionController::Equip_Pistol2),
        Receiver("Equip_Pistol3", &WeaponSelectionController::Equip_Pistol3),
        Receiver("Equip_ShotGun1", &WeaponSelectionController::Equip_ShotGun1),
        Receiver("Equip_ShotGun2", &WeaponSelectionController::Equip_ShotGun2),
        Receiver("Equip_ShotGun3", &WeaponSelectionController::Equip_ShotGun3),
        Receiver("Equip_RocketLauncher1", &WeaponSelectionController::Equip_RocketLauncher1),
        Receiver("Equip_RocketLauncher2", &WeaponSelectionController::Equip_RocketLauncher2),
        Receiver("Equip_RocketLauncher3", &WeaponSelectionController::Equip_RocketLauncher3),
        Receiver("UnEquip_Pistol1", &WeaponSelectionController::UnEquip_Pistol1),
        Receiver("UnEquip_Pistol2", &WeaponSelectionController::UnEquip_Pistol2),
        Receiver("UnEquip_Pistol3", &WeaponSelectionController::UnEquip_Pistol3),
        Receiver("UnEquip_ShotGun1", &WeaponSelectionController::UnEquip_ShotGun1),
        Receiver("UnEquip_ShotGun2", &WeaponSelectionController::UnEquip_ShotGun2),
        Receiver("UnEquip_ShotGun3", &WeaponSelectionController::UnEquip_ShotGun3),
        Receiver("UnEquip_RocketLauncher1", &WeaponSelectionController::UnEquip_RocketLauncher1),
        Receiver("UnEquip_RocketLauncher2", &WeaponSelectionController::UnEquip_RocketLauncher2),
        Receiver("UnEquip_RocketLauncher3", &WeaponSelectionController::UnEquip_RocketLauncher3),
        Receiver("NextWeaponAd", &WeaponSelectionController::NextWeaponAd))

  private:
    void CheckPistol();
    void CheckShotGun();
    void CheckRocketLauncher();

    // One algorithm per step, for any kind.
    void Buy(WeaponKind kind, int weapon);
    void ConfirmBuy(WeaponKind kind);
    void CancelBuy(WeaponKind kind);
    void CloseNotEnough(ObjectField notEnoughPopUp);
    void Equip(WeaponKind kind, int weapon);
    void UnEquip(WeaponKind kind, int weapon);
    void CheckRow(WeaponKind kind);
    void ShowBalances();
};

}  // namespace game
