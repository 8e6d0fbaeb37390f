#include "game/flow/menu_manager.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace game {
namespace {

using MenuList = std::vector<engine::Ref<IMenuController>>;

// Exact runtime types only: a subclass does not stand for its base. Empty entries match nothing.
bool ListsType(const MenuList& menus, const std::type_info& type) {
    return std::any_of(menus.begin(), menus.end(), [&](const engine::Ref<IMenuController>& m) {
        const IMenuController* menu = m.get();
        return menu != nullptr && typeid(*menu) == type;
    });
}

}  // namespace

void MenuManager::SwitchNextMenu(engine::Ref<IMenuController> currentMenu,
                                 engine::Ref<IMenuController> nextMenu) {
    const std::type_info& nextType = typeid(*nextMenu);
    if (!ListsType(currentMenu->LegalMenus, nextType)) return;

    engine::Log::Info("Switch");
    TopStack = nextMenu;
    nextMenu->setPreviousMenu(currentMenu);
    currentMenu->IsFocus(false);
    if (!ListsType(SubMenus, nextType)) currentMenu->Deactivate();
    StartCoroutine(ActivateMenuWithDelay(nextMenu));
}

bool MenuManager::SwitchPreviousMenu(engine::Ref<IMenuController> currentMenu) {
    engine::Ref<IMenuController> previous = currentMenu->getPreviousMenu();
    if (!previous) return false;
    // Only the screen on top may go back.
    const IMenuController* top = TopStack.get();
    if (top == nullptr || typeid(*top) != typeid(*currentMenu)) return false;

    TopStack = previous;
    currentMenu->Deactivate();  // always, overlay or not
    currentMenu->IsFocus(false);
    StartCoroutine(ActivateMenuWithDelay(previous));
    return true;
}

void MenuManager::LoadScene(std::string_view levelName) {
    StartCoroutine(LoadSceneByName(std::string(levelName)));
}

void MenuManager::LoadScene(int levelNo) {
    StartCoroutine(LoadSceneByIndex(levelNo));
}

void MenuManager::OnSceneLoading() {
    if (LoadingScreen) {
        LoadingScreen->Activate();
    } else {
        engine::Log::Warning("MenuManager has no loading screen to show");
    }
}

void MenuManager::OnSceneLoaded() {
    if (LoadingScreen) LoadingScreen->Deactivate();
}

void MenuManager::OnInitialize() {
    if (TopStack) TopStack->Activate();
}

engine::Routine MenuManager::ActivateMenuWithDelay(engine::Ref<IMenuController> nextMenu) {
    OnSceneLoading();
    co_await engine::RealSeconds(SwitchMenuDelay);
    // The screen may have gone with its scene meanwhile; the cover comes down regardless,
    // and a screen whose focus hook fails does not leave it up either.
    if (IMenuController* next = nextMenu.get()) {
        engine().Guard(next, "Activate", [next] { next->Activate(); });
        engine().Guard(next, "IsFocus", [next] { next->IsFocus(true); });
    }
    OnSceneLoaded();
}

engine::Routine MenuManager::LoadSceneByName(std::string levelName) {
    OnSceneLoading();
    std::shared_ptr<engine::AsyncOperation> load = engine().scenes().LoadSceneAsync(levelName);
    if (load == nullptr) {  // not in the build (logged by the engine): do not leave the cover up
        OnSceneLoaded();
        co_return;
    }
    while (!load->isDone) co_await engine::NextFrame();
    OnSceneLoaded();
}

engine::Routine MenuManager::LoadSceneByIndex(int levelNo) {
    OnSceneLoading();
    std::shared_ptr<engine::AsyncOperation> load = engine().scenes().LoadSceneAsync(levelNo);
    if (load != nullptr) {
        // A wait for the load rather than a loop of frames: clang 14 cannot split that loop at -O2.
        co_await engine::Until([&load] { return load->isDone; });
        co_await engine::RealSeconds(kIndexLoadSettleSeconds);
    }
    OnSceneLoaded();
}

}  // namespace game
