/*
 * Drives the loading covers: which panel is shown, its progress bar and percent text, and the
 * banners. In LoadingScript, LoadingPanels, slider and ProgressText are parallel lists addressed
 * by Loading_Index; enabling picks the panel, each update advances its bar through StepProgressBar
 * by the frame time, and disabling resets the panels for the next showing. Loading_Garage steps a
 * single bar the same way.
 */
#include "game/frontend/loading_screens.h"

#include <string>

#include "engine/core/application.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/frontend/screen_helpers.h"
#include "game/services/service_settings.h"

namespace game {
namespace {

constexpr int kSleepNever = -1;
constexpr int kHighestKnownPanelIndex = 3;

// Null stands for an index outside the list as well as an empty entry, so the parallel lists may
// differ in length.
template <class T>
T* ElementOrNull(const std::vector<engine::Ref<T>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

}  // namespace

// Returns a valid index into LoadingPanels or -1. Only OnEnable asks for a report; Update would
// otherwise log the same bad index every frame.
int LoadingScript::CurrentPanel(bool report) const {
    const int index = Loading_Index;
    // A screen without panels is a plain cover: nothing to pick.
    if (LoadingPanels.empty()) return -1;
    if (index >= 0 && static_cast<std::size_t>(index) < LoadingPanels.size()) return index;
    if (report) {
        engine::Log::Error("LoadingScript on '" + gameObject().name() + "': Loading_Index " +
                           std::to_string(index) + " names no panel (LoadingPanels holds " +
                           std::to_string(LoadingPanels.size()) + "); no panel shown");
    }
    return -1;
}

void LoadingScript::OnEnable() {
    SetLoadingBanners(true);
    // Hide all first, so a changed Loading_Index does not leave two panels showing.
    for (const auto& panel : LoadingPanels) {
        if (panel) panel->SetActive(false);
    }
    const int index = CurrentPanel(true);
    if (index < 0) return;
    if (auto* panel = ElementOrNull(LoadingPanels, index)) panel->SetActive(true);
    if (!ElementOrNull(slider, index) || !ElementOrNull(ProgressText, index)) {
        engine::Log::Error("LoadingScript on '" + gameObject().name() + "': panel " +
                           std::to_string(index) + " has no bar or no percent text");
    }
}

void LoadingScript::OnDisable() {
    bool reported = false;
    // Resets all panels, not just the current one, because Loading_Index may have changed since
    // OnEnable. Only the first incomplete panel is logged, but the rest are still reset.
    for (std::size_t i = 0; i < LoadingPanels.size(); ++i) {
        const int index = static_cast<int>(i);
        if (LoadingPanels[i]) LoadingPanels[i]->SetActive(false);
        engine::Text* text = ElementOrNull(ProgressText, index);
        engine::Image* bar = ElementOrNull(slider, index);
        if (text) text->text.clear();
        if (bar) bar->fillAmount = 0.0f;
        if ((!text || !bar) && !reported) {
            reported = true;
            engine::Log::Error("LoadingScript on '" + gameObject().name() + "': panel " +
                               std::to_string(index) +
                               " has no bar or no percent text to reset; skipped");
        }
    }
    if (Loading_Index >= 0 && Loading_Index <= kHighestKnownPanelIndex) SetLoadingBanners(false);
}

void LoadingScript::Update() {
    const int index = CurrentPanel(false);
    if (index < 0) return;
    StepProgressBar(ElementOrNull(slider, index), ElementOrNull(ProgressText, index),
                    engine::Time::deltaTime());
}

void LoadingScript::Market_Icon(engine::Ref<engine::GameObject> btnName) {
    // Matched by the button object's name, so renaming the object in the scene makes its click do
    // nothing.
    if (!btnName) return;
    const StoreLinks& links = ServiceSettings::Current().links;
    const std::string& name = btnName->name();
    if (name == "CrossPromoOne") {
        OpenLink(links.crossPromoOne);
    } else if (name == "CrossPromoTwo") {
        OpenLink(links.crossPromoTwo);
    }
}

void LoadingNEw::Update() {
    if (!LoadingPAnel) return;
    const bool mainMenu = engine().scenes().GetActiveScene().name == "MainMenu";
    // Compares first, so SetActive runs only when the panel's state does not match the active
    // scene.
    if (LoadingPAnel->activeSelf() != mainMenu) LoadingPAnel->SetActive(mainMenu);
}

// Set here as well as in OnDisable, so the very first showing also starts at kStartFill.
void Loading_Garage::OnEnable() {
    if (slider) slider->fillAmount = kStartFill;
}

void Loading_Garage::OnDisable() {
    if (ProgressText) ProgressText->text.clear();
    if (slider) slider->fillAmount = kStartFill;
}

void Loading_Garage::Update() {
    StepProgressBar(slider.get(), ProgressText.get(), engine::Time::deltaTime());
}

void LoadingScreen::Start() {
    // This setting is application-wide, so it outlasts the screen that made it.
    engine::Application::SetSleepTimeout(kSleepNever);
}

}  // namespace game
