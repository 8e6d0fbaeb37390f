#pragma once
// Script commands for testing and debugging a level: they reach into the scene the way a
// developer's console would.

namespace app {

class ScenarioCommandRegistry;

// damage NAME AMOUNT: sends "Damage" upwards from every active object named NAME.
void RegisterDebugScenarioCommands(ScenarioCommandRegistry& registry);

}  // namespace app
