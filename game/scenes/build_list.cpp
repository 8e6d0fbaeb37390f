#include "game/scenes/build_list.h"

#include "engine/core/engine.h"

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
}

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
    scenes.AddScene("Placeholder", BuildPlaceholder);
}

}  // namespace game
