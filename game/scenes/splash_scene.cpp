#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/frontend/splash_screens.h"
#include "game/scenes/ambience.h"
#include "game/scenes/front_end_scenes.h"
#include "game/scenes/scene_kit.h"
#include "game/scenes/screen_layout.h"

namespace game {

using namespace engine;

void BuildSplashScene(Engine& e) {
    BuildPersistentManagers(e);
    AddMetricsManager(e);
    auto& canvas = BuildCanvas(e, "SplashCanvas");
    // The splash is the scene's behaviour even without its layout: the menu still loads.
    auto& splash = canvas.AddComponent<SplashScript>();
    std::optional<ScreenLayout> layout = LoadUiLayout("splash.json");
    if (!layout) return;
    BuiltScreen built = BuildScreenLayout(e, canvas, *layout);
    splash.slider = built.Get<Image>("SplashBar");
    splash.ProgressText = built.Get<Text>("SplashProgress");
}

}  // namespace game
