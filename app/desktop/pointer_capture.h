#pragma once
// Mouse look as desktop shooters have it: the pointer is captured (hidden, relative motion)
// while the player plays, and free in menus, on the pause and result screens, over the
// desktop overlays and whenever the window is out of focus. After focus comes back the
// pointer stays free until the player clicks into the window.

#include "engine/core/object.h"

namespace engine {
class Engine;
}
namespace game {
class camerarotate;
}

namespace app {

struct PointerCaptureFacts {
    bool windowFocused = true;
    // Focus came back (or the overlay closed) and no click has reached the window since.
    bool waitingForClick = false;
    // The desktop settings or a full-screen ad is up.
    bool overlayOpen = false;
    // A player look behaviour is active, enabled and not stopped by the Back key.
    bool playerLooking = false;
    // A screen other than the in-level HUD is on top of the menu stack.
    bool menuScreenUp = false;
    // The game asked for the pointer lock itself.
    bool lockRequested = false;
    // The player's look, kept from frame to frame so that the scene is searched only when it is
    // gone (a scene change).
    engine::Ref<game::camerarotate> look;
};

bool ShouldCapturePointer(const PointerCaptureFacts& facts);
// Whether the game is in its menus rather than in play: the keyboard and gamepad then move the
// UI's selection, and the gamepad's east button is the Back key.
bool InMenus(const PointerCaptureFacts& facts);

// Fills the game's part of the facts (look, screens, lock request) from the engine's state.
void ReadGameFacts(engine::Engine& engine, PointerCaptureFacts& facts);

}  // namespace app
