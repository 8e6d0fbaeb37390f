#include "game/scenes/build_list.h"

#include "engine/core/engine.h"
#include "game/scenes/ambience.h"
#include "game/scenes/proving_ground.h"
#include "game/scenes/story_scene.h"
#include "game/scenes/test_scenes.h"

namespace game {
namespace {

// Stands in for the game's scenes until they exist: says that it loaded and idles.
class PlaceholderScene : public engine::Behaviour {
  public:
    void Start() override { engine::Log::Info("Placeholder scene started"); }
};

void BuildPlaceholder(engine::Engine& e) {
    auto& root = e.CreateGameObject("Placeholder");
    root.AddComponent<PlaceholderScene>();
    AddMetricsManager(e);
}

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
    // Index 0 is the first scene; index n (1 to 4) is the gameplay scene of environment n.
    scenes.AddScene("Placeholder", BuildPlaceholder);
    scenes.AddScene("ProvingGround", BuildProvingGround);
    for (int environment = 2; environment <= 4; ++environment) {
        scenes.AddScene("ProvingGround" + std::to_string(environment), BuildProvingGround);
    }
    scenes.AddScene(kStorySceneName, BuildStoryScene);
    scenes.AddScene(kCorridorsSceneName, BuildCorridors);
    scenes.AddScene(kSkySphereSceneName, BuildSkySphere);
}

}  // namespace game
