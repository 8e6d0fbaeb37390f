#pragma once
// The front end's scenes: the splash (the build's first scene) and the main menu with every
// screen it leads to. Their layouts are data (assets/ui/*.json); the builders attach the
// screens' behaviours and wire each button, by its name, to the operation it is named after.

#include "engine/core/engine.h"

namespace engine {
class AudioSource;
}

namespace game {

class BuiltScreen;

// Index 0: the splash bar while the progress record is read and "MainMenu" loads.
void BuildSplashScene(engine::Engine& e);
// "MainMenu" (and its copies "_MainMenu", "MainMenuNew"): main menu, level and map screens,
// settings, exit confirmation and weapon shop.
void BuildMainMenuScene(engine::Engine& e);

// Pieces of the main menu scene.
// The weapon shop under the canvas, its screen object returned (inactive); the buttons it
// adds are wired here and every one is checked.
engine::GameObject* BuildWeaponShop(engine::Engine& e, engine::GameObject& canvas,
                                    engine::Ref<engine::AudioSource> click);
// Plays the menu click on every button of a built layout.
void PlayClickOnEveryButton(const BuiltScreen& built, engine::Ref<engine::AudioSource> click);

}  // namespace game
