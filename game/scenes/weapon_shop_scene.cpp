// The weapon shop of the main menu scene, laid out by assets/ui/weapon_shop.json. Its buttons
// are named after the shop operation they call ("YesPistol", "Equip_ShotGun3"; a buy button
// carries its weapon index: "BuyPistol0"), so they are wired by sending that name to the shop.

#include <array>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/carousel.h"
#include "engine/ui/graphic.h"
#include "engine/ui/panel_switcher.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/frontend/carousel_items.h"
#include "game/frontend/weapon_shop.h"
#include "game/progress/data_centre.h"
#include "game/scenes/front_end_scenes.h"
#include "game/scenes/screen_layout.h"

namespace game {

using namespace engine;

namespace {

// The carousel entries that pick a kind, by MyWidgetCarouselItemVertical's ButtonID.
constexpr std::array<const char*, kWeaponKinds> kKindEntries = {"PistolsKind", "ShotgunsKind",
                                                                "RocketLaunchersKind"};
// Serves as an index into kKindEntries and the animators array as well as the carousel's start
// position, so it has to change together with the order of the kinds.
constexpr int kShotgunKind = 1;  // the panel the shop opens first

// A panel that the switcher opens and closes: a bool "Open" and a rest state "Closed".
std::shared_ptr<const AnimatorController> PanelAnimatorController() {
    // Built on the first call and then shared by every weapon panel. It is const from here on, so
    // what differs between panels lives in each Animator and not in the controller.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("WeaponPanel");
        c->AddBool("Open");
        c->AddState("Closed", 0.2f, false);
        c->AddState("Open", 0.2f, false);
        // Both transitions start from any state, so the "Open" bool alone decides where a panel
        // goes, and it can turn round at any moment.
        c->AddAnyStateTransition("Open").If("Open").Duration(0.12f);
        c->AddAnyStateTransition("Closed").IfNot("Open").Duration(0.12f);
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// The price on each slot, in the kind's currency.
std::string PriceLabel(WeaponKind kind, int price) {
    // Rocket launchers are the one kind priced in diamonds: a price of 50 reads "50 DIAMONDS" for
    // them and "$ 50" for the other kinds.
    if (kind == WeaponKind::RocketLauncher) return std::to_string(price) + " DIAMONDS";
    return "$ " + std::to_string(price);
}

// "BuyPistol2" -> ("BuyPistol", 2); anything else has no argument.
bool SplitBuyButton(const std::string& name, std::string& operation, int& weapon) {
    // Five characters is the shortest name that leaves something between "Buy" and the digit. The
    // outputs are written only on success, so after a false result the caller's values are
    // untouched.
    if (name.rfind("Buy", 0) != 0 || name.size() < 5) return false;
    char last = name.back();
    if (last < '0' || last > '9') return false;
    // Only the last character is taken as the weapon index, so indexes run from 0 to 9.
    // "BuyPistol12" would give "BuyPistol1" and 2.
    operation = name.substr(0, name.size() - 1);
    weapon = last - '0';
    return true;
}

// Gives each button of the layout one of four treatments: close the shop, leave it to the
// carousel, send a buy message with an index, or send its own name as a message. A new button
// needs no code here if the shop has a receiver of that name.
void WireShopButtons(BuiltScreen& built, Ref<GameObject> screen) {
    for (const std::string& name : built.buttons()) {
        if (name == "ShopBack") {
            // The handler holds a Ref and tests it at click time, because the click comes long
            // after this function has returned.
            built.OnClick(name, [screen] {
                if (screen) screen->SetActive(false);
            });
            continue;
        }
        bool isKindEntry = false;
        for (const char* entry : kKindEntries) isKindEntry = isKindEntry || name == entry;
        if (isKindEntry) {
            built.MarkWired(name);  // its carousel entry centres it; centring opens the panel
            continue;
        }
        std::string operation = name;
        int weapon = 0;
        // Made from the full name before SplitBuyButton can shorten `operation`; buttons that are
        // not buy buttons send this one.
        MessageId message(operation);
        if (SplitBuyButton(name, operation, weapon)) {
            MessageId buy(operation);
            // The message and index are captured by value, since the loop's locals are gone when
            // the click comes. "BuyPistol2" sends "BuyPistol" with the argument 2.
            built.OnClick(name, [screen, buy, weapon] {
                if (screen) screen->SendMessage(buy, weapon, SendMessageOptions::RequireReceiver);
            });
            continue;
        }
        built.OnClick(name, [screen, message] {
            if (screen) screen->SendMessage(message, {}, SendMessageOptions::RequireReceiver);
        });
    }
}

}  // namespace

// Returns null when the layout can't be loaded or lacks "WeaponSelection" or "WeaponPanels". Other
// missing objects don't stop the build.
GameObject* BuildWeaponShop(Engine& e, GameObject& canvas, Ref<AudioSource> click) {
    std::optional<ScreenLayout> layout = LoadUiLayout("weapon_shop.json");
    if (!layout) return nullptr;
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    Ref<GameObject> screen = built.Object("WeaponSelection");
    Ref<GameObject> panels = built.Object("WeaponPanels");
    if (!screen || !panels) return nullptr;

    auto& shop = screen->AddComponent<WeaponSelectionController>();
    auto& switcher = panels->AddComponent<PanelSwitcher>();
    shop.PanelManager = switcher;
    shop.popup = built.Object("popup");
    shop.totalCoins = built.Get<Text>("ShopCoins");
    shop.totalDiamonds = built.Get<Text>("ShopDiamonds");

    // Indexed by the numeric value of the kind. A kind without a panel in the layout leaves its
    // entry empty.
    std::array<Ref<Animator>, kWeaponKinds> animators;
    for (const WeaponSelectionController::KindFields& kind : WeaponSelectionController::Fields()) {
        const std::string kindName(kind.name);
        const auto k = static_cast<std::size_t>(kind.kind);
        if (Ref<GameObject> panel = built.Object(kindName + "Panel")) {
            auto& animator = panel->AddComponent<Animator>();
            animator.SetController(PanelAnimatorController());
            animators.at(k) = animator;
        }
        // The table holds pointers to members, so this one loop fills the separate fields of each
        // kind on the shop.
        shop.*kind.buyPopUp = built.Object(std::string(kind.buyPopUpName));
        shop.*kind.notEnoughPopUp = built.Object(std::string(kind.notEnoughPopUpName));
        for (int slot = 0; slot < kWeaponsPerKind; ++slot) {
            const auto& fields = kind.slots.at(static_cast<std::size_t>(slot));
            // Slots count from 0 in code but from 1 in object names: slot 2 of "ShotGun" looks up
            // "Equip_ShotGun3".
            const std::string n = std::to_string(slot + 1);
            shop.*fields.lock = built.Object(std::string(fields.lockName));
            shop.*fields.unlocked = built.Object(std::string(fields.unlockedName));
            // The buttons carry their operation's name; the shop's fields hold them.
            shop.*fields.equip = built.Object("Equip_" + kindName + n);
            shop.*fields.unequip = built.Object("UnEquip_" + kindName + n);
            if (Ref<Text> price = built.Get<Text>(kindName + n + "Price")) {
                price->text = PriceLabel(
                    kind.kind, WeaponPrices(kind.kind).at(static_cast<std::size_t>(slot)));
            }
        }
    }
    shop.SMGAnimator = animators.at(kShotgunKind);

    if (Ref<CarouselScrollViewVertical> kinds =
            built.Get<CarouselScrollViewVertical>("KindCarousel")) {
        // Starts the carousel on the same kind whose panel the shop opens first, so the two agree.
        kinds->startCenterIndex = kShotgunKind;
    }
    // The ID is the entry's position in kKindEntries, and entries get the animators in the same
    // order: 0 pistols, 1 shotguns, 2 rocket launchers.
    for (int id = 0; id < kWeaponKinds; ++id) {
        Ref<GameObject> entry = built.Object(kKindEntries.at(static_cast<std::size_t>(id)));
        if (!entry) continue;
        auto& item = entry->AddComponent<MyWidgetCarouselItemVertical>();
        item.ButtonID = id;
        item.uButton = entry->GetComponent<Button>();
        item._pistol = animators.at(0);
        item._smg = animators.at(1);
        item._rocketlauncher = animators.at(2);
        item._panelManager = switcher;
        entry->AddComponent<UDragCarouselViewVertical>();
    }

    // Wiring comes before the final check, which looks for buttons that nobody claimed.
    WireShopButtons(built, screen);
    PlayClickOnEveryButton(built, click);
    built.CheckAllButtonsWired();
    return screen.get();
}

}  // namespace game
