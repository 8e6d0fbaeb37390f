/*
 * Draws an on-screen picker for sky materials and puts the chosen one on every model. The buttons
 * lead to Previous, Next or Select, which change currentSky and then call ApplySky. Nothing is
 * applied until a button is pressed, so the models keep their own material at first even though
 * the label already names an entry.
 */
#include "game/util/sky_switcher.h"

#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"

namespace game {

using engine::GUI;
using engine::Rect;

namespace {
constexpr float kWideWidth = 200, kWideHeight = 30;
constexpr float kStepWidth = 50, kStepHeight = 30;
constexpr float kPickWidth = 110, kPickHeight = 20, kPickSpacing = 30;
constexpr float kMargin = 10;
const engine::Color kPickTint(1, 0.75f, 0.5f, 1);
}  // namespace

void Gui::OnGUI() {
    float width = static_cast<float>(engine::Screen::width());
    float height = static_cast<float>(engine::Screen::height());
    // The text is rebuilt only when the index changes. Its fixed prefix means a built label is
    // never empty, so the empty test is true just for the first build.
    if (labelSky_ != currentSky || label_.empty()) {
        labelSky_ = currentSky;
        // An index outside the list or an unset material shows the prefix alone.
        const bool known = currentSky >= 0 && currentSky < static_cast<int>(mats.size()) &&
                           mats.at(static_cast<std::size_t>(currentSky));
        label_ = "Skysphere : " +
                 (known ? mats.at(static_cast<std::size_t>(currentSky))->name : std::string());
    }
    GUI::Label(Rect((width - kWideWidth) / 2, kMargin, kWideWidth, kWideHeight), label_);
    toggle = GUI::Toggle(
        Rect((width - kWideWidth) / 2, height - kWideHeight - kMargin, kWideWidth, kWideHeight),
        toggle, "Toogle buttons");
    if (toggle) {
        DrawMaterialButtons();
        return;
    }
    if (GUI::Button(Rect(kMargin, kMargin, kStepWidth, kStepHeight), "Prev")) Previous();
    if (GUI::Button(Rect(width - kStepWidth - kMargin, kMargin, kStepWidth, kStepHeight), "Next"))
        Next();
}

void Gui::DrawMaterialButtons() {
    int count = static_cast<int>(mats.size());
    // Five materials give half = 3: entries 0 to 2 go left, 3 and 4 go right as rows 0 and 1.
    int half = (count + 1) / 2;  // the left column takes the odd one
    GUI::color = kPickTint;
    float width = static_cast<float>(engine::Screen::width());
    for (int i = 0; i < count; ++i) {
        bool left = i < half;
        int row = left ? i : i - half;
        float x = left ? kMargin : width - kPickWidth - kMargin;
        // Row 0 starts at 10 + 30 + 30 = 70, below the Prev and Next row, and each further row is
        // 30 lower.
        float y = kMargin + kStepHeight + kPickSpacing * static_cast<float>(row + 1);
        const auto& material = mats.at(i);
        if (GUI::Button(Rect(x, y, kPickWidth, kPickHeight), material ? material->name : ""))
            Select(i);
    }
    // The tint is shared GUI state, so it is put back to white for whatever is drawn next.
    GUI::color = engine::Color::white();
}

void Gui::Previous() {
    if (mats.empty()) return;
    --currentSky;
    if (currentSky < 0) currentSky = static_cast<int>(mats.size()) - 1;
    ApplySky();
}

void Gui::Next() {
    if (mats.empty()) return;
    ++currentSky;
    if (currentSky >= static_cast<int>(mats.size())) currentSky = 0;
    ApplySky();
}

void Gui::Select(int index) {
    if (index < 0 || index >= static_cast<int>(mats.size())) return;
    currentSky = index;
    ApplySky();
}

// Needs currentSky to be a valid index into mats, which is why the callers return early on an
// empty list. Models that are unset or lack a MeshRenderer are skipped.
void Gui::ApplySky() {
    const auto& sky = mats.at(currentSky);
    for (const auto& model : models) {
        if (!model) continue;
        if (auto renderer = model->GetComponent<engine::MeshRenderer>())
            renderer->SetSharedMaterial(sky);
    }
}

}  // namespace game
