#pragma once
// The loading screens. LoadingScript is the menu manager's cover for every switch and load: it
// shows the panel that Loading_Index picks, runs that panel's timed bar and offers two
// cross-promotion buttons. The others serve other scene set-ups.

#include <vector>

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LoadingScript : public IMenuController {
  public:
    // The panel shown at the next covered switch or load: 0 normal, 1 after a completed
    // level, 2 pause or result screen, 3 after a failed level. Screens set it before they
    // leave.
    static inline int Loading_Index = 0;

    std::vector<engine::Ref<engine::GameObject>> LoadingPanels;
    std::vector<engine::Ref<engine::Image>> slider;       // one bar per panel
    std::vector<engine::Ref<engine::Text>> ProgressText;  // one percent text per panel

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // the bar; the Back key does nothing while loading

    // Both cross-promotion buttons call this with themselves: "CrossPromoOne" opens the first
    // promoted game's page, "CrossPromoTwo" the second's; any other object does nothing.
    void Market_Icon(engine::Ref<engine::GameObject> btnName);

  private:
    // The panel index if it names a panel; otherwise -1 (logged when `report`).
    int CurrentPanel(bool report) const;
};

// Shows LoadingPAnel exactly while the loaded scene is "MainMenu".
class LoadingNEw : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> LoadingPAnel;
    void Update() override;
};

// The garage's loading bar: starts at 22 % each time it is shown.
class Loading_Garage : public engine::Behaviour {
  public:
    static constexpr float kStartFill = 0.22f;

    engine::Ref<engine::Image> slider;
    engine::Ref<engine::Text> ProgressText;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// A plain cover: keeps the display awake; the Back key does nothing while it is shown.
class LoadingScreen : public IMenuController {
  public:
    void Start() override;
    void Update() override {}
};

}  // namespace game
