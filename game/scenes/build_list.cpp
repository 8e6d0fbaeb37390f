#include "game/scenes/build_list.h"

#include "engine/core/engine.h"
#include "game/scenes/environment_scene.h"
#include "game/scenes/front_end_scenes.h"
#include "game/scenes/level_screens.h"
#include "game/scenes/proving_ground.h"
#include "game/scenes/story_scene.h"
#include "game/scenes/test_scenes.h"

namespace game {
namespace {

// The gameplay scene of an environment: its map with the game's own player, screens and enemies.
void BuildEnvironment(engine::Engine& e, int environment) {
    auto screens = [](engine::Engine& scene) { return BuildLevelScreens(scene).hud; };
    BuildEnvironmentScene(e, environment, StandardLevelPieces(screens));
}

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
    // The game relies on these indexes: 0 is the first scene, n (1 to 4) the gameplay scene of
    // environment n (restarts reload it by index), and the menus load "MainMenu" and
    // "MyGameScene" by name.
    scenes.AddScene("Splash", BuildSplashScene);
    scenes.AddScene("MyGameScene", [](engine::Engine& e) { BuildEnvironment(e, 1); });
    scenes.AddScene("DesertOutpost", [](engine::Engine& e) { BuildEnvironment(e, 2); });
    scenes.AddScene("SnowBase", [](engine::Engine& e) { BuildEnvironment(e, 3); });
    scenes.AddScene("NightCity", [](engine::Engine& e) { BuildEnvironment(e, 4); });
    scenes.AddScene("MainMenu", BuildMainMenuScene);
    // The first scenes of other set-ups open these; each is a working main menu.
    scenes.AddScene("_MainMenu", BuildMainMenuScene);
    scenes.AddScene("MainMenuNew", BuildMainMenuScene);
    // The proving ground by its own name, as scripts have long started it.
    scenes.AddScene("ProvingGround", BuildProvingGround);
    // Scenes added after this point keep the indexes above.
    scenes.AddScene(kStorySceneName, BuildStoryScene);
    scenes.AddScene(kCorridorsSceneName, BuildCorridors);
    scenes.AddScene(kSkySphereSceneName, BuildSkySphere);
}

}  // namespace game
