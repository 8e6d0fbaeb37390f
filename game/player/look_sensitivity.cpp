/*
 * The slider, the engine's input setting and the key-value store are kept on one sensitivity
 * value. A slider change is snapped, applied, stored and shown, in that order. Enabling the
 * component only reads the current setting back into the slider, and ApplySaved restores the
 * stored one without needing a slider.
 */
#include "game/player/look_sensitivity.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {
namespace {

float Clamped(float value) {
    // NaN fails each comparison, so clamp would pass it through.
    if (!(value == value)) return LookSensitivitySlider::kDefault;  // NaN
    return std::clamp(value, LookSensitivitySlider::kMinimum, LookSensitivitySlider::kMaximum);
}

// Clamped again because rounding to a step can land outside the range.
float Snapped(float value) {
    float steps = engine::Mathf::Round(Clamped(value) / LookSensitivitySlider::kStep);
    return Clamped(steps * LookSensitivitySlider::kStep);
}

}  // namespace

void LookSensitivitySlider::Connect() {
    // OnEnable can run many times; remembering the slider keeps it to one listener.
    if (!slider || connected_ == slider) return;
    connected_ = slider;
    slider->minValue = kMinimum;
    slider->maxValue = kMaximum;
    slider->wholeNumbers = false;
    engine::Ref<LookSensitivitySlider> self(this);
    slider->onValueChanged.AddListener([self](float value) {
        if (self) self->OnValueChanged(value);
    });
}

void LookSensitivitySlider::OnEnable() {
    Connect();
    float value = Clamped(engine().input().lookSensitivity);
    // Set silently, so that showing the value doesn't snap and store it.
    if (slider) slider->SetValueWithoutNotify(value);
    Show(value);
}

std::string LookSensitivitySlider::LabelFor(float sensitivity) {
    return "Look sensitivity: " + engine::FormatFixed(sensitivity, 1);
}

void LookSensitivitySlider::ApplySaved(engine::Engine& engine) {
    if (!engine::KeyValueStore::HasKey(kStoreKey)) return;
    // Stored as whole hundredths: 150 reads back as 1.5.
    float saved = static_cast<float>(engine::KeyValueStore::GetInt(kStoreKey)) / 100.0f;
    engine.input().lookSensitivity = Snapped(saved);
}

void LookSensitivitySlider::OnValueChanged(float value) {
    float snapped = Snapped(value);
    if (slider && slider->value() != snapped) slider->SetValueWithoutNotify(snapped);
    engine().input().lookSensitivity = snapped;
    // Rounded first, since the cast alone would cut a product just under a whole number down by
    // one.
    engine::KeyValueStore::SetInt(kStoreKey, static_cast<int>(engine::Mathf::Round(snapped * 100)));
    Show(snapped);
}

void LookSensitivitySlider::Show(float value) {
    if (label) label->text = LabelFor(value);
}

}  // namespace game
