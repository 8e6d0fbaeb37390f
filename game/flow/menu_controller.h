#pragma once
// IMenuController: the base of every screen. A screen is a behaviour on the screen's root
// object; the menu manager shows and hides it and links it to the screen it came from.

#include <vector>

#include "game/flow/game_controller.h"

namespace game {

class IMenuController : public GameController {
  public:
    // Screens of these exact types may be entered from this one (scene data).
    std::vector<engine::Ref<IMenuController>> LegalMenus;

    virtual void setPreviousMenu(engine::Ref<IMenuController> prevMenu);
    virtual engine::Ref<IMenuController> getPreviousMenu();
    virtual void Activate();    // shows the screen's object
    virtual void Deactivate();  // hides it
    virtual void SwitchNextMenu(engine::Ref<IMenuController> nextMenu);
    virtual void SwitchPreviousMenu();
    // Told false when the screen loses the top of the stack and true when it gains it.
    virtual void IsFocus(bool focus);

    // The Back key (Escape) goes back. Screens with a per-frame step of their own replace
    // this one, and with it the Back key.
    void Update() override;

  protected:
    IMenuController() = default;

  private:
    engine::Ref<IMenuController> previousMenu;
};

}  // namespace game
