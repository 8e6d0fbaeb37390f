#pragma once
// A build list of named empty scenes, the surviving managers a front-end scene carries (menu
// manager with a loading cover, ad manager past its release date), a fresh progress record,
// and small widget builders for the screens under test.

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/log.h"

#include "engine/services/service_hub.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/flow/menu_manager.h"
#include "game/frontend/loading_screens.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "game/services/ad_manager.h"
#include "game/services/service_settings.h"
#include "support/engine_fixture.h"

namespace frontend_testing {

// Whether a log line starts with the text.
inline bool LogHasLineStartingWith(std::string_view start) {
    const auto& lines = engine::Log::Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const engine::LogLine& l) { return l.text.rfind(start, 0) == 0; });
}

// Build index 1 is the first environment's gameplay scene.
inline const char* const kSceneNames[] = {"Splash",      "Env1",      "MainMenu",
                                          "MyGameScene", "_MainMenu", "MainMenuNew"};

// A cover screen that only marks the loading time.
class Cover : public game::IMenuController {
  public:
    void Update() override {}
};

class FrontendTest : public testing_support::EngineTest {
  protected:
    FrontendTest() {
        ForgetProgress();
        game::ServiceSettings::Reset();
        game::LoadingScript::Loading_Index = 0;
        engine::Services().localClock().SetFixed(*engine::DateTime::Make(2024, 5, 10, 12));
        sdk().SetLoadSeconds(0);
        sdk().SetShowSeconds(-1);
        for (const char* name : kSceneNames) {
            eng().scenes().AddScene(name, [name](engine::Engine& e) { e.CreateGameObject(name); });
        }
        eng().scenes().LoadNow(0);
    }
    ~FrontendTest() override { ForgetProgress(); }

    static void ForgetProgress() {
        game::PreferenceFile::Forget();
        game::DataCentre::ResetToInitialValues();
    }
    // The record as a restart would find it: memory forgotten, the file read back.
    static void Restart() {
        game::DataCentre::ResetToInitialValues();
        game::DataCentre::Load();
    }

    engine::LocalAdSdk& sdk() { return engine::Services().localAds(); }
    std::string ActiveScene() { return eng().scenes().GetActiveScene().name; }

    // The menu manager on its surviving object, with a cover screen of its own.
    game::MenuManager& BuildMenuManager(float switchDelay = 0.5f) {
        auto& root = eng().CreateGameObject("MenuManager");
        auto& manager = root.AddComponent<game::MenuManager>();
        auto& cover = eng().CreateGameObject("Cover", &root.transform());
        manager.LoadingScreen = &cover.AddComponent<Cover>();
        cover.SetActive(false);
        manager.SwitchMenuDelay = switchDelay;
        return manager;
    }
    // An ad manager whose release date has passed; its first frames load the ads.
    game::AdManager& BuildAdManager() {
        auto& ads = eng().CreateGameObject("AdManager").AddComponent<game::AdManager>();
        ads.Year = 2024;
        ads.Month = 1;
        ads.Day = 1;
        StepFrames(3);
        return ads;
    }

    // Widgets on objects of their own under `parent` (a root when null).
    engine::Text& AddText(const std::string& name, engine::GameObject* parent = nullptr) {
        return Child(name, parent).AddComponent<engine::Text>();
    }
    engine::Image& AddBar(const std::string& name, engine::GameObject* parent = nullptr) {
        auto& bar = Child(name, parent).AddComponent<engine::Image>();
        bar.type = engine::ImageType::Filled;
        bar.fillAmount = 0.0f;
        return bar;
    }
    engine::GameObject& Child(const std::string& name, engine::GameObject* parent = nullptr) {
        return eng().CreateGameObject(name, parent != nullptr ? &parent->transform() : nullptr);
    }
};

}  // namespace frontend_testing
