#pragma once
// The build's scene list: index order is the build order the game relies on.

namespace engine {
class SceneManager;
}

namespace game {

void RegisterScenes(engine::SceneManager& scenes);

}  // namespace game
