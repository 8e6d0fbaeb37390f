#pragma once
// Script commands that work the UI the way a player's finger would: clicks and value controls
// by object name, and raw pointers in virtual 1280x720 canvas coordinates (origin bottom-left,
// +Y up) for the on-screen stick, buttons and look area.

namespace app {

class ScenarioCommandRegistry;

// click NAME, slider NAME VALUE, scrollbar NAME VALUE: a control that cannot be reached (none
// of that name, covered, not interactable) is a failed expectation of the line.
// wait-active NAME [TIMEOUT]: waits until an object of that name is active (a failure on time-out).
// pointer-down|pointer-move|pointer-up X Y [ID]: one pointer event, no frame of its own.
// drag X1 Y1 X2 Y2 SECONDS [ID]: press, move in even steps over the frames, release.
void RegisterUiScenarioCommands(ScenarioCommandRegistry& registry);

}  // namespace app
