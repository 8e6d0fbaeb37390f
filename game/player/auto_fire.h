#pragma once
// Auto fire, the player's choice in the progress record (DataCentre::AUTOFIRING): while it is on
// and the crosshair rests on an enemy, the current weapon fires. It holds the touch "Fire1" as
// the on-screen fire button does, so every firearm fires, reloads and runs dry as by hand.

#include <string>

#include "engine/core/engine.h"
#include "engine/input/touch_controls.h"

namespace engine {
class Text;
}

namespace game {

class raycastfire;

// On the player: looks along the ray firer's view axis after every frame's moves and, with auto
// fire on, holds the fire input through the next frame while an enemy (an object with a
// DamageManager above the collider the ray meets first) is there.
class AutoFire : public engine::TouchControl {
  public:
    engine::Ref<raycastfire> rayfirer;
    std::string buttonName = "Fire1";

    // An enemy was under the crosshair at the end of the last frame, with auto fire on.
    bool onTarget() const { return onTarget_; }

    void LateUpdate() override;
    void FeedInput(engine::InputFrame& frame, const engine::TouchFeed& feed) override;

  protected:
    void Release() override { onTarget_ = false; }

  private:
    bool onTarget_ = false;
};

// The switch for auto fire on a screen: a button whose click turns it on or off and saves the
// record; its label says which it is.
class AutoFireSwitch : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> label;

    void OnEnable() override { ShowSetting(); }
    void Toggle();

    static std::string LabelFor(bool on);

  private:
    void ShowSetting();
};

}  // namespace game
