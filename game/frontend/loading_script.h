#pragma once
// The loading screen that covers every switch and background load. Loading_Index picks the
// panel it shows next: 0 normal, 1 after a completed level, 2 pause or result screen,
// 3 after a failed level. Screens set it before they leave.

#include "game/flow/menu_controller.h"

namespace game {

class LoadingScript : public IMenuController {
  public:
    static inline int Loading_Index = 0;

    void Update() override {}  // the Back key does nothing while loading
};

}  // namespace game
