#pragma once
// The story scene: drive a vehicle to the task point. Level indexes alternate between the two
// stories (even: the jeep run, odd: the trailer-truck run). Its screens (the task texts, the pause
// button and screen, the end of the story) are laid out by assets/ui/story_screens.json.

namespace engine {
class Engine;
}

namespace game {

inline constexpr const char* kStorySceneName = "StoryScene";

void BuildStoryScene(engine::Engine& e);

}  // namespace game
