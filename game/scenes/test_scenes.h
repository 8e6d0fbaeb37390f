#pragma once
// The test scenes: "corridors", walked through sliding doors under flickering lamps, and the
// sky-sphere switcher. Both quit on the "Quit" button.

namespace engine {
class Engine;
}

namespace game {

inline constexpr const char* kCorridorsSceneName = "corridors";
inline constexpr const char* kSkySphereSceneName = "SkySphere";

void BuildCorridors(engine::Engine& e);
void BuildSkySphere(engine::Engine& e);

}  // namespace game
