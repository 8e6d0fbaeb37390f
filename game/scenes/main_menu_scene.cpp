// The main menu scene: its screens come from assets/ui/ and are wired here by name. The flow:
// main menu -> PLAY -> level screen -> a level; CHOOSE MAP / CHANGE MAP -> map screen -> level
// screen; SETTINGS -> scroll-bar settings -> slider settings; EXIT -> confirmation (an overlay);
// WEAPON SHOP opens the shop over the screen it was opened from.

#include <array>
#include <cstdlib>
#include <optional>

#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/carousel.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/audio_settings.h"
#include "game/frontend/carousel_items.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/main_menu.h"
#include "game/progress/data_centre.h"
#include "game/scenes/ambience.h"
#include "game/scenes/front_end_scenes.h"
#include "game/scenes/level_screens.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"
#include "game/util/ui_camera.h"

namespace game {

using namespace engine;

namespace {

// Shows one object exactly while another is inactive: the level screen's "no levels" note
// stands where the level list would be.
class ShowWhileInactive : public Behaviour {
  public:
    // Both are assigned by the wiring code after the component is added; until then Update does
    // nothing.
    Ref<GameObject> watched;
    Ref<GameObject> shown;

    void Update() override {
        if (!watched || !shown) return;
        // activeSelf is the list's own flag, not that of its parents, so hiding the whole level
        // screen does not count as the list being gone.
        bool show = !watched->activeSelf();
        // Touches the object only when its state has to change, not on every frame.
        if (shown->activeSelf() != show) shown->SetActive(show);
    }
};

// Empty when the file could not be read. BuildMainMenuScene makes its four calls first and tests
// the results together afterwards.
std::optional<BuiltScreen> BuildLayout(Engine& e, GameObject& canvas, const char* file) {
    std::optional<ScreenLayout> layout = LoadUiLayout(file);
    if (!layout) return std::nullopt;
    return BuildScreenLayout(e, canvas, *layout);
}

// Steps a carousel's centre one entry either way (keyboard, gamepad and mouse players have no
// swipe); a drag works as well.
template <class View>
void WireCarouselArrows(BuiltScreen& built, const std::string& carousel,
                        const std::string& previous, const std::string& next) {
    Ref<View> view = built.Get<View>(carousel);
    // Both button handlers hold a copy of this lambda, and with it their own Ref to the view,
    // which is checked again at each click.
    auto step = [view](int by) {
        // A negative index means that no entry is centred, so there is nothing to step from.
        if (!view || view->centerIndex() < 0) return;
        int target = view->centerIndex() + by;
        // Stepping stops at the ends and does not wrap: with 4 entries and entry 3 in the centre,
        // a step of 1 gives 4, which is refused.
        if (target >= 0 && target < view->itemCount()) view->MoveToCenter(target);
    };
    built.OnClick(previous, [step] { step(-1); });
    built.OnClick(next, [step] { step(1); });
}

// The controllers of the menu, gathered so that a click handler can reach more than one of them.
// It holds only Refs, so the handlers copy it cheaply.
struct Screens {
    Ref<MainMenuController> main;
    Ref<LevelSelectionController> levels;
    Ref<EnviromentSelectionController> environments;
    Ref<SettingsMenuController> settings;
    Ref<ApplicationManager> audio;
    Ref<ExitMenuController> exit;
};

void WireMainMenu(BuiltScreen& built, const Screens& s, Ref<GameObject> shop) {
    Ref<MainMenuController> main = s.main;
    main->totalCoins = built.Get<Text>("MainMenuCoins");
    main->totalDiamonds = built.Get<Text>("MainMenuDiamonds");
    main->WeaponSelectionPanel = shop;
    // The click handlers below switch from the main menu to exactly these four screens. Keep the
    // list and the handlers in step.
    main->LegalMenus = {s.levels, s.environments, s.settings, s.exit};

    // The handlers capture this copy by value. `s` refers to a local of BuildMainMenuScene that is
    // gone by the time a button is clicked.
    Screens screens = s;
    // The click's ad call comes before the switch, while the main menu is still the current
    // screen.
    built.OnClick("PlayClickAd", [screens] {
        screens.main->PlayClickAd();
        screens.main->SwitchNextMenu(screens.levels);
    });
    built.OnClick("WeaponSelectionButton", [main] { main->WeaponSelectionButton(); });
    built.OnClick("Settings", [screens] { screens.main->SwitchNextMenu(screens.settings); });
    built.OnClick("Environments",
                  [screens] { screens.main->SwitchNextMenu(screens.environments); });
    built.OnClick("RateUs", [main] { main->RateUs(); });
    built.OnClick("More", [main] { main->More(); });
    built.OnClick("PrivacyPolicy", [main] { main->PrivacyPolicy(); });
    built.OnClick("OpenShooting", [main] { main->OpenShooting(); });
    built.OnClick("OpenVelora", [main] { main->OpenVelora(); });
    built.OnClick("Exit", [screens] { screens.main->SwitchNextMenu(screens.exit); });
    built.OnClick("OpenStoryLevel", [] { OpenStoryLevel(); });
}

void WireLevelScreen(BuiltScreen& built, const Screens& s) {
    Ref<LevelSelectionController> levels = s.levels;
    levels->LevelSelection1 = built.Object("LevelSelection1");
    levels->totalCoins = built.Get<Text>("LevelsCoins");
    levels->totalDiamonds = built.Get<Text>("LevelsDiamonds");
    levels->carouselScrollviewHorizontal = built.Get<CarouselScrollViewHorizontal>("LevelCarousel");
    // The two screens that LevelsBack and ChangeMap lead to.
    levels->LegalMenus = {s.main, s.environments};

    // As many entries as the layout holds, numbered from 0.
    for (int i = 0; built.Has("LoadLevel" + std::to_string(i)); ++i) {
        const std::string n = std::to_string(i);
        Ref<GameObject> entry = built.Object("LoadLevel" + n);
        if (!entry) continue;
        auto& item = entry->AddComponent<MyWidgetCarouselItemHorizontal>();
        // The carousel item, the lock badge and the click handler share this index, so entry 0 is
        // "LoadLevel0" and calls LoadLevel(0).
        item.buttonId = i;
        item.isLevel1 = true;
        item.uButton = entry->GetComponent<Button>();
        item.rawImage = entry->GetComponent<RawImage>();
        entry->AddComponent<UDragCarouselViewHorizontal>();
        auto& badge = entry->AddComponent<LevelLocking>();
        badge.buttonID = i;
        // The two badge objects carry the same number as the entry, for example "LevelTapToPlay3"
        // and "LevelLocked3" for "LoadLevel3".
        badge.TaptoPlay = built.Object("LevelTapToPlay" + n);
        badge.Locked = built.Object("LevelLocked" + n);
        // `i` is captured by value, so each button keeps its own level number after the loop has
        // moved on.
        built.OnClick("LoadLevel" + n, [levels, i] { levels->LoadLevel(i); });
    }
    WireCarouselArrows<CarouselScrollViewHorizontal>(built, "LevelCarousel", "PreviousLevel",
                                                     "NextLevel");
    Screens screens = s;
    built.OnClick("LevelsBack", [screens] { screens.levels->SwitchNextMenu(screens.main); });
    built.OnClick("ChangeMap", [screens] { screens.levels->SwitchNextMenu(screens.environments); });

    if (Ref<GameObject> note = built.Object("NoLevelsText")) {
        // The component goes on the note's parent. On the note itself it would stop updating as
        // soon as it hid the note, and could not bring it back.
        auto& toggle = note->transform().parent()->gameObject().AddComponent<ShowWhileInactive>();
        toggle.watched = levels->LevelSelection1;
        toggle.shown = note;
    }
}

void WireEnvironmentScreen(BuiltScreen& built, const Screens& s, Ref<GameObject> shop) {
    Ref<EnviromentSelectionController> environments = s.environments;
    environments->totalCoins = built.Get<Text>("EnvironmentsCoins");
    environments->totalDiamonds = built.Get<Text>("EnvironmentsDiamonds");
    environments->WeaponSelectionPanel = shop;
    // The main menu is listed because the back button can lead there, the level screen because
    // choosing a map leads there.
    environments->LegalMenus = {s.main, s.levels};

    using Choose = void (EnviromentSelectionController::*)();
    // The controller has one method per environment instead of one taking a number. The order
    // matters: index 0 must be the method for the button named "Environment1".
    constexpr std::array<Choose, 4> choose = {
        &EnviromentSelectionController::Environment1, &EnviromentSelectionController::Environment2,
        &EnviromentSelectionController::Environment3, &EnviromentSelectionController::Environment4};
    Screens screens = s;
    // As many entries as the layout holds, numbered from 1; one past the game's environments is
    // left unwired (CheckAllButtonsWired names it).
    for (int i = 0;
         built.Has("Environment" + std::to_string(i + 1)) && i < static_cast<int>(choose.size());
         ++i) {
        // Object names count from 1 while buttonId and buttonID count from 0, so "Environment1"
        // has the id 0.
        const std::string n = std::to_string(i + 1);
        Ref<GameObject> entry = built.Object("Environment" + n);
        if (!entry) continue;
        auto& item = entry->AddComponent<MyWidgetCarouselItemHorizontal>();
        item.buttonId = i;
        item.isEnvironment = true;
        item.uButton = entry->GetComponent<Button>();
        item.rawImage = entry->GetComponent<RawImage>();
        entry->AddComponent<UDragCarouselViewHorizontal>();
        auto& badge = entry->AddComponent<EnvironmentLocking>();
        badge.buttonID = i;
        badge.TaptoPlay = built.Object("EnvironmentTapToPlay" + n);
        badge.Locked = built.Object("EnvironmentLocked" + n);
        badge.Info = built.Object("EnvironmentInfo" + n);
        // The loop condition already keeps `i` within the array. The member pointer is copied out
        // so that the handler does not refer to a local array.
        Choose pick = choose.at(static_cast<std::size_t>(i));
        // The environment is chosen before the level screen opens, so that screen comes up with
        // the choice already made.
        built.OnClick("Environment" + n, [screens, pick] {
            ((*screens.environments).*pick)();
            screens.environments->SwitchNextMenu(screens.levels);
        });
    }
    WireCarouselArrows<CarouselScrollViewHorizontal>(built, "EnvironmentCarousel",
                                                     "PreviousEnvironment", "NextEnvironment");
    // This screen can be reached from the main menu or from the level screen, so it goes back to
    // the previous one instead of naming a fixed target.
    built.OnClick("EnvironmentsBack", [environments] { environments->SwitchPreviousMenu(); });
    // The main menu's layout has a button of the same name. Each is wired through its own
    // BuiltScreen, so the two do not collide.
    built.OnClick("WeaponSelectionButton",
                  [environments] { environments->WeaponSelectionButton(); });
}

// Wires three screens that share one layout file: the scroll-bar settings, the slider settings
// reached from them, and the exit confirmation.
void WireSettingsScreens(BuiltScreen& built, const Screens& s, Ref<AudioSource> music) {
    Ref<SettingsMenuController> settings = s.settings;
    settings->musicScrollbar = built.Get<Scrollbar>("MusicScrollbar");
    settings->soundScrollbar = built.Get<Scrollbar>("SoundScrollbar");
    settings->LegalMenus = {s.audio};
    if (settings->musicScrollbar) {
        // The new value passed to the listener is ignored. The controller was given the scrollbar
        // above and can read it from there.
        settings->musicScrollbar->onValueChanged.AddListener(
            [settings](float) { settings->MusicValueChanged(); });
    }
    if (settings->soundScrollbar) {
        settings->soundScrollbar->onValueChanged.AddListener(
            [settings](float) { settings->SoundValueChanged(); });
    }
    Screens screens = s;
    built.OnClick("SliderSettings", [screens] { screens.settings->SwitchNextMenu(screens.audio); });
    built.OnClick("SettingsBack", [settings] { settings->SwitchPreviousMenu(); });
    WireAutoFireToggle(built);

    Ref<ApplicationManager> audio = s.audio;
    // Unlike the scrollbars, the sliders get no listener here; the controller is only handed the
    // widgets and the music source.
    audio->Music = built.Get<Slider>("Music");
    audio->SFX = built.Get<Slider>("SFX");
    audio->myMusic = music;
    // The controller's own back step runs first, while its screen is still the current one.
    built.OnClick("audioback", [audio] {
        audio->audioback();
        audio->SwitchPreviousMenu();
    });

    Ref<ExitMenuController> exit = s.exit;
    built.OnClick("YesButton", [exit] { exit->YesButton(); });
    // Answering no returns to the screen that was open before the confirmation.
    built.OnClick("ExitNo", [exit] { exit->SwitchPreviousMenu(); });
}

// $SCRAPLINE_START_SCREEN names a screen to open as the menu comes up, the way its button
// would (screenshots and layout work): a screen of the menu stack, or "WeaponSelection".
class OpenScreenAtStart : public Behaviour {
  public:
    // These fields are filled right after AddComponent in BuildMainMenuScene, and Start depends on
    // them.
    Screens screens;
    Ref<GameObject> shop;
    std::string wanted;

    // Waits for Start instead of switching during the build, because the menus should be wired and
    // running before one of them is asked to change.
    void Start() override {
        // The shop is tested first and simply activated, since it opens over the current screen
        // and is not one of the menus that SwitchNextMenu takes.
        if (shop && wanted == shop->name()) {
            shop->SetActive(true);
            return;
        }
        // Only screens that the main menu can switch to directly are tried. The main menu itself
        // and the slider settings are not among them, so "AudioSettings" ends in the warning
        // below.
        for (Ref<IMenuController> screen :
             {Ref<IMenuController>(screens.levels), Ref<IMenuController>(screens.environments),
              Ref<IMenuController>(screens.settings), Ref<IMenuController>(screens.exit)}) {
            if (screen && screen->gameObject().name() == wanted) {
                screens.main->SwitchNextMenu(screen);
                return;
            }
        }
        Log::Warning("SCRAPLINE_START_SCREEN: no screen named '" + wanted + "' in the main menu");
    }
};

// Gives an empty Ref when the layout lacks the object, so the caller can check the six screens in
// one condition before wiring them.
template <class Screen>
Ref<Screen> AttachScreen(const BuiltScreen& built, const std::string& name) {
    Ref<GameObject> go = built.Object(name);
    if (!go) return {};
    return Ref<Screen>(go->AddComponent<Screen>());
}

}  // namespace

// Adds the sound as a further listener beside each button's own action. Names that do not lead to
// a Button are skipped.
void PlayClickOnEveryButton(const BuiltScreen& built, Ref<AudioSource> click) {
    // Looked up once; the handlers share ownership of the clip, which keeps it alive as long as a
    // button may play it.
    std::shared_ptr<const AudioClip> clip = AudioClipBank::Shared().Clip("ui_click");
    for (const std::string& name : built.buttons()) {
        Ref<Button> button = built.Get<Button>(name);
        if (!button) continue;
        button->onClick.AddListener([click, clip] {
            // The volume is read at the moment of the click, so a changed sound setting applies to
            // the next click without rewiring.
            if (click && click->isActiveAndEnabled()) click->PlayOneShot(clip, DataCentre::SOUND);
        });
    }
}

// Builds in a fixed order: managers and saved data, sound sources, event system and canvas, the
// layouts, the controllers, and last the wiring. A missing layout or screen ends the build early
// and leaves what was already made in place, without wired buttons.
void BuildMainMenuScene(Engine& e) {
    MenuManager& manager = BuildPersistentManagers(e);
    // Started directly (tests, the runner) there was no splash to read the record.
    DataCentre::Load();

    auto& sounds = e.CreateGameObject("MenuSounds");
    auto& click = sounds.AddComponent<AudioSource>();
    // This source has no clip of its own; it only plays one-shots when a button is clicked.
    click.playOnAwake = false;
    // Made before the screens: the slider screen's live volume comes after the music's own step.
    auto& music = *AddBackgroundMusic(e).GetComponent<AudioSource>();

    e.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    // The soldier idles beside the buttons, seen through the main menu's open right side; the
    // menu canvas draws through its camera.
    AddMenuSoldier(e);
    auto& canvas = BuildCanvas(e, "MenuCanvas");
    canvas.AddComponent<MyUICameraSettings>();
    std::optional<BuiltScreen> mainLayout = BuildLayout(e, canvas, "main_menu.json");
    std::optional<BuiltScreen> levelLayout = BuildLayout(e, canvas, "level_selection.json");
    std::optional<BuiltScreen> environmentLayout =
        BuildLayout(e, canvas, "environment_selection.json");
    std::optional<BuiltScreen> settingsLayout = BuildLayout(e, canvas, "settings.json");
    // The shop is given the click source directly, because its buttons are not in the four layouts
    // handled by the loop at the end.
    GameObject* shopObject = BuildWeaponShop(e, canvas, Ref<AudioSource>(click));
    if (!mainLayout || !levelLayout || !environmentLayout || !settingsLayout) return;
    // BuildWeaponShop returns a pointer, so this Ref may be empty. OpenScreenAtStart tests it
    // before use.
    Ref<GameObject> shop(shopObject);

    Screens s;
    s.main = AttachScreen<MainMenuController>(*mainLayout, "MainMenu");
    s.levels = AttachScreen<LevelSelectionController>(*levelLayout, "LevelSelection");
    s.environments =
        AttachScreen<EnviromentSelectionController>(*environmentLayout, "EnvironmentSelection");
    s.settings = AttachScreen<SettingsMenuController>(*settingsLayout, "Settings");
    s.audio = AttachScreen<ApplicationManager>(*settingsLayout, "AudioSettings");
    s.exit = AttachScreen<ExitMenuController>(*settingsLayout, "ExitMenu");
    // The Wire functions use these Refs without checking them, so nothing may be wired unless the
    // six exist.
    if (!s.main || !s.levels || !s.environments || !s.settings || !s.audio || !s.exit) return;

    WireMainMenu(*mainLayout, s, shop);
    WireLevelScreen(*levelLayout, s);
    WireEnvironmentScreen(*environmentLayout, s, shop);
    WireSettingsScreens(*settingsLayout, s, music);
    // The exit confirmation dims the main menu instead of replacing it.
    manager.SubMenus = {s.exit};
    // An unset variable and an empty one are treated alike: the component is not added and the
    // menu starts on its usual screen.
    if (const char* wanted = std::getenv("SCRAPLINE_START_SCREEN"); wanted && *wanted) {
        auto& opener = canvas.AddComponent<OpenScreenAtStart>();
        opener.screens = s;
        opener.shop = shop;
        opener.wanted = wanted;
    }

    Ref<AudioSource> clickRef(click);
    // Runs after the four Wire calls, since a check made earlier would report buttons that were
    // still to be wired. The pointers refer to the optionals above and are used only inside this
    // loop.
    for (const BuiltScreen* built :
         {&*mainLayout, &*levelLayout, &*environmentLayout, &*settingsLayout}) {
        PlayClickOnEveryButton(*built, clickRef);
        built->CheckAllButtonsWired();
    }
}

}  // namespace game
