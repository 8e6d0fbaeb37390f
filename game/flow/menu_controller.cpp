/*
 * Keeps each screen's link back to the one it came from and shows or hides its object, while the
 * switching itself goes to the MenuManager singleton, which checks the move and calls back into
 * the screens.
 */
#include "game/flow/menu_controller.h"

#include "game/flow/menu_manager.h"

namespace game {

void IMenuController::setPreviousMenu(engine::Ref<IMenuController> prevMenu) {
    previousMenu = std::move(prevMenu);
}

engine::Ref<IMenuController> IMenuController::getPreviousMenu() {
    return previousMenu;
}

void IMenuController::Activate() {
    gameObject().SetActive(true);
}

void IMenuController::Deactivate() {
    gameObject().SetActive(false);
}

void IMenuController::SwitchNextMenu(engine::Ref<IMenuController> nextMenu) {
    MenuManager::Instance()->SwitchNextMenu(this, std::move(nextMenu));
}

// Nothing happens when there is no previous screen or the top screen has another type.
void IMenuController::SwitchPreviousMenu() {
    MenuManager::Instance()->SwitchPreviousMenu(this);
}

void IMenuController::IsFocus(bool) {}

void IMenuController::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) SwitchPreviousMenu();
}

}  // namespace game
