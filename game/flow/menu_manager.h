#pragma once
// MenuManager: the process-wide screen switcher. It allows a switch only along a screen's
// legal next screens, covers every switch and background scene load with the loading screen,
// keeps the screen on top and goes back along the chain of previous screens. Its routines
// run on its own surviving object, so a load started in one scene finishes in the next.

#include <string>
#include <string_view>
#include <vector>

#include "game/flow/menu_controller.h"
#include "game/flow/singleton.h"

namespace game {

class MenuManager : public Singleton<MenuManager> {
  public:
    // Screens of these exact types are overlays: the current screen stays active beneath.
    std::vector<engine::Ref<IMenuController>> SubMenus;
    // Shown while a switch or a load is in progress; must survive scene loads.
    engine::Ref<IMenuController> LoadingScreen;
    // Seconds of real time that every switch is covered by the loading screen.
    float SwitchMenuDelay = 1.0f;
    // The screen on top; changed only by the two switches.
    engine::Ref<IMenuController> TopStack;

    // Real seconds a by-index load keeps the cover up after the scene is in.
    static constexpr float kIndexLoadSettleSeconds = 1.7f;

    // Switches if nextMenu's exact type is among currentMenu's legal screens; otherwise
    // does nothing at all.
    void SwitchNextMenu(engine::Ref<IMenuController> currentMenu,
                        engine::Ref<IMenuController> nextMenu);
    // Goes back from the screen on top; false (and nothing done) otherwise.
    bool SwitchPreviousMenu(engine::Ref<IMenuController> currentMenu);

    // Background loads behind the loading screen.
    void LoadScene(std::string_view levelName);
    void LoadScene(int levelNo);

    void OnSceneLoading();  // shows the loading screen
    void OnSceneLoaded();   // hides it
    void OnInitialize();    // shows the screen on top

    // The routines behind the operations above; screens may start them on the manager.
    engine::Routine ActivateMenuWithDelay(engine::Ref<IMenuController> nextMenu);
    engine::Routine LoadSceneByName(std::string levelName);
    engine::Routine LoadSceneByIndex(int levelNo);
};

}  // namespace game
