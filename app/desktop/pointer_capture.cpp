/*
 * Decides from a set of facts whether the pointer is captured; ReadGameFacts has to refresh the
 * game's part of them first.
 */
#include "app/desktop/pointer_capture.h"

#include "engine/core/engine.h"
#include "engine/input/cursor.h"
#include "game/flow/menu_manager.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/look.h"

namespace app {

bool InMenus(const PointerCaptureFacts& f) {
    if (f.overlayOpen) return true;
    // A requested lock outranks an idle look or a menu screen, but not an open overlay.
    return !f.lockRequested && (!f.playerLooking || f.menuScreenUp);
}

bool ShouldCapturePointer(const PointerCaptureFacts& f) {
    return f.windowFocused && !f.waitingForClick && !InMenus(f);
}

void ReadGameFacts(engine::Engine& engine, PointerCaptureFacts& facts) {
    facts.lockRequested = engine::Cursor::lockState == engine::CursorLockMode::Locked;
    // Pausing deactivates the player, and with it the camera's look.
    if (!facts.look) facts.look = engine.FindObjectOfType<game::camerarotate>();
    const engine::Ref<game::camerarotate>& look = facts.look;
    facts.playerLooking = look && look->isActiveAndEnabled() && !look->stop;
    facts.menuScreenUp = false;
    engine::Ref<game::MenuManager> menus = game::MenuManager::Instance();
    if (menus && menus->TopStack) {
        const game::IMenuController& top = *menus->TopStack;
        // The HUD sits on the same stack during play, so the cast tells it from a real screen.
        facts.menuScreenUp = top.isActiveAndEnabled() &&
                             dynamic_cast<const game::HudMenuController*>(&top) == nullptr;
    }
}

}  // namespace app
