#pragma once
// The screens of a gameplay scene, laid out by assets/ui/level_screens.json on one canvas: the
// HUD (health, ammunition, pause, the pain overlay and the phone's touch controls, which hide
// while a desktop player uses keyboard, mouse or gamepad), the pause screen with the look
// sensitivity and auto fire, and the two result screens. The code attaches the screens'
// behaviours and wires the buttons by name.

#include "engine/core/engine.h"

namespace game {

class HudMenuController;
class PauseMenuController;
class LevelCompleteController;
class LevelFailController;

// Valid while the scene is being built; all null when the layout could not be read.
struct LevelScreens {
    HudMenuController* hud = nullptr;
    PauseMenuController* pause = nullptr;
    LevelCompleteController* complete = nullptr;
    LevelFailController* failed = nullptr;
};

LevelScreens BuildLevelScreens(engine::Engine& e);

class BuiltScreen;
// Makes the layout's "AutoFireToggle" button switch AUTOFIRING (and save), its label showing the
// setting; the pause screen and the main menu's settings both carry one.
void WireAutoFireToggle(BuiltScreen& built);

}  // namespace game
