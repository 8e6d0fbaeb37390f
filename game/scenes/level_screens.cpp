/*
 * Builds the HUD, pause and result screens from one layout file and connects them.
 * BuildLevelScreens first creates the objects, then attaches a controller to each screen, and
 * stops with an all-null result if the layout or a screen is missing. Only then do the Wire
 * helpers fill in the controllers' widgets and button handlers, so they can take controllers by
 * reference without null checks. Handlers capture Ref copies, because they run long after these
 * functions have returned. The links between screens come last, once the four controllers exist.
 */
#include "game/scenes/level_screens.h"

#include <optional>
#include <string>

#include "engine/input/touch_controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/level/hud_menu_controller.h"
#include "game/level/level_results.h"
#include "game/player/auto_fire.h"
#include "game/player/look_sensitivity.h"
#include "game/scenes/ambience.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"
#include "game/services/ad_manager.h"
#include "game/services/review.h"

namespace game {

using namespace engine;

namespace {

// Returns null when the layout has no object of that name, which lets BuildLevelScreens test the
// four results together.
template <class Screen>
Screen* AttachScreen(const BuiltScreen& built, const std::string& name) {
    Ref<GameObject> go = built.Object(name);
    return go ? &go->AddComponent<Screen>() : nullptr;
}

// The rewarded video pays the result screen that is showing.
template <class Screen>
void BindRewardToScreen(Screen& screen) {
    auto ads = AdManager::Instance();
    if (!ads) return;
    Ref<Screen> ref(screen);
    // Both result screens register a listener, so each checks that it is the visible one. Without
    // the check a single video would pay the win screen and the fail screen.
    ads->AddRewardListener(screen, [ref] {
        if (ref && ref->gameObject().activeInHierarchy()) ref->onRewardedVideoCompleted();
    });
}

void WireHud(Engine& e, const BuiltScreen& built, HudMenuController& hud) {
    if (Ref<GameObject> hudPanel = built.Object("HUD")) AddTutorialPointers(e, *hudPanel);
    hud.healthBarImage = built.Get<Image>("HealthBar");
    hud.HealthText = built.Get<Text>("HealthText");
    hud.AmmoText = built.Get<Text>("AmmoText");
    hud.grenadeText = built.Get<Text>("GrenadeText");
    if (Ref<GameObject> touch = built.Object("TouchControls"))
        touch->AddComponent<TouchControlsGroup>();
    // Clear until the player is hurt; the player fades it in with the damage taken.
    if (Ref<RawImage> pain = built.Get<RawImage>("PainOverlay")) pain->CrossFadeAlpha(0, 0, true);
}

void WirePause(BuiltScreen& built, PauseMenuController& pause) {
    Ref<PauseMenuController> pauseRef(pause);
    built.OnClick("ResumeButton", [pauseRef] { pauseRef->Resume(); });
    built.OnClick("RestartButton", [pauseRef] { pauseRef->Restart(); });
    built.OnClick("HomeButton", [pauseRef] { pauseRef->Home(); });
    if (Ref<Slider> sensitivity = built.Get<Slider>("LookSensitivitySlider")) {
        sensitivity->minValue = LookSensitivitySlider::kMinimum;
        sensitivity->maxValue = LookSensitivitySlider::kMaximum;
        // The limits are set first so that the default is placed within the final range, and the
        // value is set without notifying because nothing has been changed by the player yet.
        sensitivity->SetValueWithoutNotify(LookSensitivitySlider::kDefault);
        auto& control = sensitivity->gameObject().AddComponent<LookSensitivitySlider>();
        control.slider = sensitivity;
        control.label = built.Get<Text>("LookSensitivityText");
        // The label is optional. It is filled here so that the text agrees with the handle before
        // the slider is first moved.
        if (control.label)
            control.label->text = LookSensitivitySlider::LabelFor(LookSensitivitySlider::kDefault);
    }
    WireAutoFireToggle(built);
}

void WireResults(BuiltScreen& built, LevelCompleteController& complete,
                 LevelFailController& failed) {
    if (Ref<GameObject> completeObject = built.Object("LevelComplete"))
        completeObject->AddComponent<Review>();
    complete.Dollars = built.Get<Text>("DollarsText");
    complete.Diamonds = built.Get<Text>("DiamondsText");
    complete.Score = built.Get<Text>("ScoreText");
    Ref<LevelCompleteController> completeRef(complete);
    built.OnClick("CompleteHomeButton", [completeRef] { completeRef->Home(); });
    built.OnClick("CompleteRestartButton", [completeRef] { completeRef->Restart(); });
    built.OnClick("NextButton", [completeRef] { completeRef->Next(); });
    built.OnClick("CompleteFreeCashButton", [completeRef] { completeRef->FreeCash(); });

    Ref<LevelFailController> failedRef(failed);
    built.OnClick("FailedHomeButton", [failedRef] { failedRef->Home(); });
    built.OnClick("FailedRestartButton", [failedRef] { failedRef->Restart(); });
    built.OnClick("FailedFreeCashButton", [failedRef] { failedRef->FreeCash(); });
    built.OnClick("MoreButton", [failedRef] { failedRef->More(); });
}

}  // namespace

LevelScreens BuildLevelScreens(Engine& e) {
    auto& canvas = BuildCanvas(e, "LevelCanvas");
    LevelScreens s;
    std::optional<ScreenLayout> layout = LoadUiLayout("level_screens.json");
    // Nothing is attached yet, so the caller gets four null pointers.
    if (!layout) return s;
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    s.hud = AttachScreen<HudMenuController>(built, "HUD");
    s.pause = AttachScreen<PauseMenuController>(built, "PauseMenu");
    s.complete = AttachScreen<LevelCompleteController>(built, "LevelComplete");
    s.failed = AttachScreen<LevelFailController>(built, "LevelFailed");
    // It is all or nothing: one missing screen discards the others too, so a caller never receives
    // a partly filled set.
    if (s.hud == nullptr || s.pause == nullptr || s.complete == nullptr || s.failed == nullptr) {
        return {};
    }
    HudMenuController& hud = *s.hud;
    WireHud(e, built, hud);
    WirePause(built, *s.pause);
    WireResults(built, *s.complete, *s.failed);

    Ref<HudMenuController> hudRef(hud);
    Ref<PauseMenuController> pauseRef(*s.pause);
    // This button belongs to the HUD but needs the pause screen as well, so it is wired here and
    // not in WireHud.
    built.OnClick("PauseButton", [hudRef, pauseRef] {
        hudRef->Pause();
        hudRef->SwitchNextMenu(pauseRef);
    });
    Ref<LevelCompleteController> completeRef(*s.complete);
    Ref<LevelFailController> failedRef(*s.failed);
    hud.LevelComplete = completeRef;
    hud.LevelFailed = failedRef;
    // The pause screen opened by the button above has to be in this list. Add a screen here when
    // the HUD gains another one to switch to.
    hud.LegalMenus = {pauseRef, completeRef, failedRef};
    // Must follow the last OnClick, or buttons wired later would be reported as unwired.
    built.CheckAllButtonsWired();

    BindRewardToScreen(*s.complete);
    BindRewardToScreen(*s.failed);
    return s;
}

// A layout without the button is accepted and left alone, since the lookup comes before anything
// is added. The switch component sits on the button's own object, and its label is the text found
// beneath it.
void WireAutoFireToggle(BuiltScreen& built) {
    Ref<GameObject> toggle = built.Object("AutoFireToggle");
    if (!toggle) return;
    Ref<AutoFireSwitch> autoFire(toggle->AddComponent<AutoFireSwitch>());
    autoFire->label = toggle->GetComponentInChildren<Text>(true);
    built.OnClick("AutoFireToggle", [autoFire] { autoFire->Toggle(); });
}

}  // namespace game
