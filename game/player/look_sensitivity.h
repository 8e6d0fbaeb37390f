#pragma once
// The player's look sensitivity, set on a slider (the pause screen has one): it scales the
// input layer's look axes, is kept in the engine's store for the next run and is shown on a
// label as "Look sensitivity: 1.5".

#include <string>

#include "engine/core/engine.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class LookSensitivitySlider : public engine::Behaviour {
  public:
    static constexpr float kMinimum = 0.2f;
    static constexpr float kMaximum = 3.0f;
    static constexpr float kDefault = 1.0f;
    // The slider snaps to tenths, the precision the label shows.
    static constexpr float kStep = 0.1f;
    // Key in the engine's store; the value is kept in hundredths.
    static constexpr const char* kStoreKey = "LookSensitivity";

    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> label;

    // Takes the slider's range and follows its changes (once per slider), and shows the setting
    // in force.
    void OnEnable() override;

    static std::string LabelFor(float sensitivity);
    // Puts a saved setting into force; without one the input layer keeps its own.
    static void ApplySaved(engine::Engine& engine);

  private:
    void Connect();
    void OnValueChanged(float value);
    void Show(float value);
    engine::Ref<engine::Slider> connected_;
};

}  // namespace game
