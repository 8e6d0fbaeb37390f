// The weapon shop: the rows it shows, buying in both currencies, equipping, cancelling, bad
// indexes from scene data, the first panel, the banner and the interstitial.

#include "game/frontend/weapon_shop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "engine/ui/panel_switcher.h"
#include "engine/ui/text.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "game/services/ad_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using game::DataCentre;
using game::PreferenceFile;
using game::WeaponKind;
using Shop = game::WeaponSelectionController;

const engine::DateTime kToday = *engine::DateTime::Make(2024, 5, 10, 12, 0);

class WeaponShopTest : public testing_support::EngineTest {
  protected:
    // Progress is held in statics that outlive the fixture, so it is dropped here and again in the
    // destructor. Load times of 0 let CreateAdManager have its ads after three frames, and the
    // fixed clock makes release date checks repeatable.
    WeaponShopTest() {
        ForgetProgress();
        engine::Services().localAds().SetLoadSeconds(0);
        engine::Services().localAds().SetShowSeconds(-1);
        engine::Services().localRelayAds().SetLoadSeconds(0);
        engine::Services().localClock().SetFixed(kToday);
    }
    ~WeaponShopTest() override { ForgetProgress(); }

    // A new run of the game: nothing in memory, only what "a.bin" holds.
    static void ForgetProgress() {
        PreferenceFile::Forget();
        DataCentre::ResetToInitialValues();
    }

    // The shop as its scene wires it, closed: every slot's four objects (the buy button
    // "Buy<Kind><i>" sits on the lock badge), the pop-ups, the balance texts and the three
    // animated panels under a panel switcher.
    void BuildShop() {
        engine::Engine::BuildScope scope(eng());
        auto& root = eng().CreateGameObject("WeaponShop");
        // The root goes inactive before the shop component is added, so the shop first shows
        // itself in Open, after the fields below are wired and the test has written its balances.
        root.SetActive(false);
        shop = &root.AddComponent<Shop>();
        auto under = [&](const std::string& name) -> GameObject& {
            return eng().CreateGameObject(name, &root.transform());
        };
        // Wiring goes through the same table of member pointers that Rows and the purchase test
        // read: shop->*slot.lock is that slot's lock field in this shop.
        for (const Shop::KindFields& kind : Shop::Fields()) {
            shop->*kind.buyPopUp = under(std::string(kind.buyPopUpName));
            (shop->*kind.buyPopUp)->SetActive(false);
            for (std::size_t i = 0; i < kind.slots.size(); ++i) {
                const Shop::SlotFields& slot = kind.slots[i];
                GameObject& lock = under(std::string(slot.lockName));
                eng().CreateGameObject("Buy" + std::string(kind.name) + std::to_string(i),
                                       &lock.transform());
                shop->*slot.lock = lock;
                shop->*slot.unlocked = under(std::string(slot.unlockedName));
                shop->*slot.equip = under(std::string(slot.equipName));
                shop->*slot.unequip = under(std::string(slot.unequipName));
            }
        }
        for (auto field :
             {&Shop::popup, &Shop::notEnoughDollarspopup, &Shop::notEnoughDiamondspopup}) {
            shop->*field = under("PopUp");
            (shop->*field)->SetActive(false);
        }
        shop->totalCoins = &under("TotalCoins").AddComponent<engine::Text>();
        shop->totalDiamonds = &under("TotalDiamonds").AddComponent<engine::Text>();

        auto controller = std::make_shared<engine::AnimatorController>("WeaponPanel");
        controller->AddBool("Open");
        controller->AddState("Closed", 0.2f, false);
        controller->AddState("Open", 0.2f, false);
        controller->AddTransition("Closed", "Open").If("Open").Duration(0.1f);
        controller->AddTransition("Open", "Closed").IfNot("Open").Duration(0.1f);
        for (const char* name : {"PistolPanel", "ShotGunPanel", "RocketLauncherPanel"}) {
            GameObject& panel = under(name);
            panel.SetActive(false);
            auto& animator = panel.AddComponent<engine::Animator>();
            animator.SetController(controller);
            // The order is fixed: 0 pistols, 1 shotguns, 2 rocket launchers. The tests pick panels
            // by these indexes.
            panels.push_back(&animator);
        }
        shop->PanelManager = &root.AddComponent<engine::PanelSwitcher>();
        shop->SMGAnimator = panels.at(1);
    }

    void Open() {
        // Activating the root opens the shop and makes it reread the file, so balances have to be
        // saved before this call. The frame lets texts and rows follow.
        shop->gameObject().SetActive(true);
        StepFrames(1);
    }
    void Close() {
        shop->gameObject().SetActive(false);
        StepFrames(1);
    }

    // Each slot as the player sees it: 'L' locked, 'E' owned with the equip button, 'U' owned
    // with the unequip button, '?' any other mix. Kinds are separated by spaces.
    std::string Rows() const {
        // With three slots a kind, slot i of kind k is character k * 4 + i, the 4 counting the
        // space. In a closed shop nothing is active in the hierarchy and each slot reads '?', so
        // call this between Open and Close.
        std::string rows;
        for (const Shop::KindFields& kind : Shop::Fields()) {
            if (!rows.empty()) rows += ' ';
            for (const Shop::SlotFields& slot : kind.slots) {
                const bool lock = Shown(shop->*slot.lock);
                const bool owned = Shown(shop->*slot.unlocked);
                const bool equip = Shown(shop->*slot.equip);
                const bool unequip = Shown(shop->*slot.unequip);
                if (lock && !owned && !equip && !unequip) {
                    rows += 'L';
                } else if (!lock && owned && equip != unequip) {
                    rows += equip ? 'E' : 'U';
                } else {
                    rows += '?';
                }
            }
        }
        return rows;
    }
    static bool Shown(const engine::Ref<GameObject>& object) { return object->activeInHierarchy(); }

    // What the file says, read by a fresh run.
    static int SavedInt(const std::string& key) {
        // Dropping memory first makes GetInt go to the file; -1 means a key that was not saved,
        // distinct from a saved 0. DataCentre is reset too, so check it before this call.
        ForgetProgress();
        return PreferenceFile::GetInt(key, -1);
    }

    // Sets balances as an earlier screen would: written to the file, which the shop rereads.
    static void SetBalances(int coins, int diamonds) {
        DataCentre::Coins = coins;
        DataCentre::Diamonds = diamonds;
        // Save writes the other progress too, as it stands in memory, so after ForgetProgress this
        // call also overwrites unlocks left in the file by an earlier case.
        DataCentre::Save();
    }

    game::AdManager& CreateAdManager(engine::DateTime release) {
        auto& ads = eng().CreateGameObject("AdManager").AddComponent<game::AdManager>();
        ads.Year = release.year;
        ads.Month = release.month;
        ads.Day = release.day;
        StepFrames(3);  // the SDK starts and the ads load
        return ads;
    }

    bool SecondBannerAfterAVisit(engine::DateTime release);

    Shop* shop = nullptr;
    // BuildShop appends to this. A test that builds twice has to clear it first, or at(1) would
    // still name a panel of the destroyed shop.
    std::vector<engine::Animator*> panels;
};

TEST_F(WeaponShopTest, FirstStartShowsTheFirstPistolAndShotgunOwnedAndEquipped) {
    BuildShop();
    Open();
    EXPECT_EQ(Rows(), "ULL ULL LLL");
    EXPECT_EQ(shop->totalCoins->text, "500");
    EXPECT_EQ(shop->totalDiamonds->text, "10");
    // The buy buttons sit on the lock badges: reachable only for weapons not owned.
    auto buyButton = [&](const engine::Ref<GameObject>& lock) {
        return lock->transform().GetChild(0).gameObject().activeInHierarchy();
    };
    EXPECT_FALSE(buyButton(shop->_pistol1lock));
    EXPECT_TRUE(buyButton(shop->_pistol2lock));
    EXPECT_FALSE(buyButton(shop->_shotgun1lock));
    EXPECT_TRUE(buyButton(shop->_rocketlauncher1lock));
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

// The dialogue runs through messages named after the kind, "Buy" + "Pistol" giving BuyPistol, so
// one body covers the three kinds and a renamed handler fails here.
TEST_F(WeaponShopTest, ConfirmingPaysInTheKindsCurrencyOrShowsWhatIsMissing) {
    struct Case {
        const char* what;
        WeaponKind kind;
        int weapon, coins, diamonds;
        bool bought;
        int coinsAfter, diamondsAfter;
    };
    // The balances give the prices: 1500 dollars for pistol 1, 3500 - 500 = 3000 for shotgun 2, 25
    // diamonds for rocket launcher 0. An exact balance is enough, and the other currency does not
    // make up for one unit missing.
    const Case cases[] = {
        {"pistol 1, exact balance", WeaponKind::Pistol, 1, 1500, 10, true, 0, 10},
        {"pistol 1, one dollar short", WeaponKind::Pistol, 1, 1499, 10, false, 1499, 10},
        {"shotgun 2 with change", WeaponKind::ShotGun, 2, 3500, 40, true, 500, 40},
        {"rocket launcher 0, exact diamonds", WeaponKind::RocketLauncher, 0, 500, 25, true, 500, 0},
        {"rocket launcher 0, rich in dollars only", WeaponKind::RocketLauncher, 0, 1000000, 24,
         false, 1000000, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetProgress();
        panels.clear();
        BuildShop();
        SetBalances(c.coins, c.diamonds);
        Open();
        const Shop::KindFields& kind = Shop::Fields().at(static_cast<std::size_t>(c.kind));
        const auto notEnough = kind.notEnoughPopUp;
        const auto otherNotEnough = notEnough == &Shop::notEnoughDollarspopup
                                        ? &Shop::notEnoughDiamondspopup
                                        : &Shop::notEnoughDollarspopup;

        shop->gameObject().SendMessage(engine::MessageId("Buy" + std::string(kind.name)), c.weapon);
        // Buy only records the index and asks; the payment waits for Yes.
        EXPECT_EQ(shop->*kind.pendingID, c.weapon);
        EXPECT_TRUE(Shown(shop->*kind.buyPopUp));
        EXPECT_TRUE(Shown(shop->popup));
        shop->gameObject().SendMessage(engine::MessageId("Yes" + std::string(kind.name)));
        StepFrames(1);

        EXPECT_FALSE(Shown(shop->*kind.buyPopUp));
        EXPECT_EQ(Shown(shop->popup), !c.bought);  // the backdrop stays behind "not enough"
        EXPECT_EQ(Shown(shop->*notEnough), !c.bought);
        EXPECT_FALSE(Shown(shop->*otherNotEnough));
        EXPECT_EQ(DataCentre::Coins, c.coinsAfter);
        EXPECT_EQ(DataCentre::Diamonds, c.diamondsAfter);
        EXPECT_EQ(shop->totalCoins->text, std::to_string(c.coinsAfter));
        EXPECT_EQ(shop->totalDiamonds->text, std::to_string(c.diamondsAfter));
        // Shotgun 2 is kind 1, so its character is 1 * 4 + 2 = 6, the E in "ULL ULE LLL".
        const char slotShown = Rows().at(static_cast<std::size_t>(c.kind) * 4 + c.weapon);
        EXPECT_EQ(slotShown, c.bought ? 'E' : 'L');  // owned, not equipped

        if (!c.bought) {
            shop->gameObject().SendMessage(engine::MessageId(
                notEnough == &Shop::notEnoughDollarspopup ? "OkayDontHaveEnoughDollars"
                                                          : "OkayDontHaveEnoughDiamonds"));
            EXPECT_FALSE(Shown(shop->*notEnough));
            EXPECT_FALSE(Shown(shop->popup));
        }
        engine::Destroy(shop->gameObject());
        StepFrames(1);
    }
}

TEST_F(WeaponShopTest, APurchaseSurvivesReopeningAndANewRun) {
    BuildShop();
    SetBalances(1500, 10);
    Open();
    shop->BuyPistol(1);
    shop->YesPistol();
    StepFrames(1);
    EXPECT_EQ(Rows(), "UEL ULL LLL");
    // Field names count from 1 while indexes and saved keys count from 0: _pistol2lock belongs to
    // BuyPistol(1) and to "UnlockPistol1".
    EXPECT_FALSE(shop->_pistol2lock->transform().GetChild(0).gameObject().activeInHierarchy());

    Close();
    Open();
    EXPECT_EQ(Rows(), "UEL ULL LLL");

    Close();
    ForgetProgress();  // the game starts again
    // 500 is the initial value in memory; Open rereads the file and brings back the spent balance.
    // A saved 0 is kept and not replaced by the initial 500.
    EXPECT_EQ(DataCentre::Coins, 500);
    Open();
    EXPECT_EQ(Rows(), "UEL ULL LLL");
    EXPECT_EQ(DataCentre::Coins, 0);
    EXPECT_EQ(shop->totalCoins->text, "0");
    EXPECT_EQ(SavedInt("UnlockPistol1"), 1);
}

TEST_F(WeaponShopTest, EquippingKeepsOnePerKindAndUnequippingMayLeaveNone) {
    // Saved before Open, since the shop rereads the file. Shotguns 0 and 2 are owned and 0 is
    // equipped by the initial values, hence ULE; rocket launcher 1 is owned and equipped, hence
    // LUL.
    DataCentre::UnlockShotGun = {1, 0, 1};
    DataCentre::UnlockRocketLauncher = {0, 1, 0};
    DataCentre::RocketLauncherEquiped = {0, 1, 0};
    DataCentre::Save();
    BuildShop();
    Open();
    EXPECT_EQ(Rows(), "ULL ULE LUL");

    // Equip_ShotGun3 is index 2. It sets its own entry and clears the rest of the shotgun row; the
    // pistol and rocket launcher arrays must come out unchanged.
    shop->Equip_ShotGun3();
    StepFrames(1);
    EXPECT_EQ(DataCentre::ShotGunEquiped, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(DataCentre::PistolEquiped, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(DataCentre::RocketLauncherEquiped, (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(Rows(), "ULL ELU LUL");

    // Unequipping puts no other weapon in its place, so an array of zeros is a valid state. The
    // pistol stays owned: U turns into E, not L.
    shop->UnEquip_Pistol1();
    StepFrames(1);
    EXPECT_EQ(DataCentre::PistolEquiped, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Rows(), "ELL ELU LUL");

    shop->Equip_ShotGun1();
    StepFrames(1);
    EXPECT_EQ(Rows(), "ELL ULE LUL");
    Close();
    // SavedInt drops memory, so the two reads after it see the file as well. It has to stand last,
    // since it also resets the DataCentre arrays.
    EXPECT_EQ(SavedInt("PistolEquiped0"), 0);
    EXPECT_EQ(PreferenceFile::GetInt("ShotGunEquiped0", -1), 1);
    EXPECT_EQ(PreferenceFile::GetInt("ShotGunEquiped2", -1), 0);
}

// The balances cover shotgun 2 at 3000 dollars, so an accidental purchase would show in Coins and
// in the row. The index may stay at 2, because the next buy press writes its own.
TEST_F(WeaponShopTest, CancellingChangesNothingAndKeepsTheIndex) {
    BuildShop();
    SetBalances(5000, 100);
    Open();
    shop->BuyShotGun(2);
    shop->NoShotGun();
    StepFrames(1);
    EXPECT_FALSE(Shown(shop->BuyPopUp_ShotGun));
    EXPECT_FALSE(Shown(shop->popup));
    EXPECT_EQ(shop->NewShotGunID, 2);
    EXPECT_EQ(DataCentre::Coins, 5000);
    EXPECT_EQ(DataCentre::Diamonds, 100);
    EXPECT_EQ(Rows(), "ULL ULL LLL");
}

TEST_F(WeaponShopTest, BuyIndexesOutsideTheRowAreLoggedAndSkipped) {
    BuildShop();
    SetBalances(100000, 100);
    Open();
    // 3 is one past the last slot and -1 lies below the first. Buy refuses before it stores the
    // index or opens a pop-up, so both pending indexes keep their initial 0.
    shop->BuyPistol(3);
    shop->BuyRocketLauncher(-1);
    EXPECT_EQ(engine::Log::ErrorCount(), 2u);
    EXPECT_EQ(shop->NewPistolID, 0);
    EXPECT_EQ(shop->NewRocketLauncherID, 0);
    EXPECT_FALSE(Shown(shop->BuyPopUp_Pistol));
    EXPECT_FALSE(Shown(shop->popup));

    shop->NewShotGunID = 7;  // a pending index no buy button could set
    // Yes has to check the pending index itself, since the field can be written without Buy. Its
    // refusal is the third logged error and costs nothing.
    shop->YesShotGun();
    StepFrames(1);
    EXPECT_EQ(engine::Log::ErrorCount(), 3u);
    EXPECT_EQ(DataCentre::Coins, 100000);
    EXPECT_EQ(Rows(), "ULL ULL LLL");
}

TEST_F(WeaponShopTest, TheShotgunPanelOpensFirstOncePerShopObject) {
    BuildShop();
    Open();
    EXPECT_EQ(shop->PanelManager->openPanel().get(), panels.at(1));
    EXPECT_TRUE(panels.at(1)->gameObject().activeSelf());
    EXPECT_TRUE(panels.at(1)->GetBool("Open"));
    EXPECT_FALSE(panels.at(0)->gameObject().activeSelf());

    // The player moves to the rocket launchers; reopening the shop keeps them.
    shop->PanelManager->OpenPanel(*panels.at(2));
    // Each panel transition takes 0.1 s, so half a second lets the shotgun panel close and be
    // switched off. Close and Open reuse the same shop object, so the first-panel choice is not
    // made again.
    StepSeconds(0.5);
    Close();
    Open();
    EXPECT_EQ(shop->PanelManager->openPanel().get(), panels.at(2));
    EXPECT_FALSE(panels.at(1)->gameObject().activeSelf());
}

// Whether the SDK's second banner is up after a visit to the shop.
bool WeaponShopTest::SecondBannerAfterAVisit(engine::DateTime release) {
    CreateAdManager(release);
    // The banner is up before the visit and still up while the shop is open, so a change in the
    // returned value can only come from closing.
    EXPECT_TRUE(engine::Services().localAds().IsVisible("Banner Ad 02"));
    BuildShop();
    Open();
    EXPECT_TRUE(engine::Services().localAds().IsVisible("Banner Ad 02"));
    Close();
    return engine::Services().localAds().IsVisible("Banner Ad 02");
}

TEST_F(WeaponShopTest, LeavingHidesTheSecondBannerOnceAdsAreDue) {
    EXPECT_FALSE(SecondBannerAfterAVisit(kToday.AddDays(-30)));
}

// The release date decides only the hiding: the banner is up before the visit even a week ahead of
// it.
TEST_F(WeaponShopTest, BeforeTheReleaseDateLeavingLeavesTheBannerAlone) {
    EXPECT_TRUE(SecondBannerAfterAVisit(kToday.AddDays(7)));
}

TEST_F(WeaponShopTest, NextWeaponAdShowsALoadedInterstitial) {
    CreateAdManager(kToday.AddDays(-30));
    BuildShop();
    Open();
    shop->NextWeaponAd();
    EXPECT_EQ(engine::Services().localAds().fullScreenAd(), "Interstitial Ad");
}

TEST_F(WeaponShopTest, TheBackKeyDoesNothingInTheShop) {
    BuildShop();
    Open();
    // Two frames give a handler time to see the key and the shop time to close, if either were to
    // happen.
    input().PressKey(engine::KeyCode::Escape);
    StepFrames(2);
    EXPECT_TRUE(shop->gameObject().activeSelf());
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

}  // namespace
