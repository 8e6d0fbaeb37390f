#pragma once
// Gui: the sky-sphere switcher overlay of the test scenes. Shows the current sky material and
// steps through the list (Prev/Next, wrapping) or picks one from a button per material; the
// choice is applied to the renderer of every object in `models`.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
struct Material;
}

namespace game {

class Gui : public engine::Behaviour {
  public:
    std::vector<std::shared_ptr<engine::Material>> mats;
    std::vector<engine::Ref<engine::GameObject>> models;
    bool toggle = false;  // true: one button per material instead of Prev/Next
    int currentSky = 0;   // index into mats

    void OnGUI() override;

    // The same steps as the Prev and Next buttons.
    void Previous();
    void Next();
    void Select(int index);

  private:
    void DrawMaterialButtons();
    void ApplySky();

    std::string label_;  // the label's text, rebuilt only when the sky changes
    int labelSky_ = -1;
};

}  // namespace game
