/*
 * Draws three scope overlays from plain rectangles laid out around the middle of the 1280x720
 * canvas. BuildScopeOverlays calls Overlay once per style for the shared surround and cross, then
 * adds the centre dot to the second and the range marks to the third. Each root hangs under the
 * HUD's object and starts inactive; the returned pointers are the handles for showing one.
 */
#include "game/scenes/scope_overlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/hud_menu_controller.h"

namespace game {

using namespace engine;

namespace {

constexpr float kLens = 600;        // side of the clear middle, in canvas units
const Color kSurround(0, 0, 0, 1);  // opaque: the bands overlap by a pixel
const Color kReticle(0.02f, 0.02f, 0.02f, 0.9f);

void Block(Engine& e, GameObject& parent, const std::string& name, Vector2 at, Vector2 size,
           Color color) {
    auto& go = e.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, at, size);
    auto& image = go.AddComponent<Image>();
    image.color = color;
    image.raycastTarget = false;  // the HUD's buttons stay reachable through it
}

GameObject& Overlay(Engine& e, GameObject& hud, const std::string& name) {
    auto& root = e.CreateGameObject(name, &hud.transform());
    root.AddComponent<RectTransform>().Stretch();
    const float half = kLens / 2;
    // With a lens of 600 this is 340: the left block is centred at -300 - 170 = -470 and covers x
    // from -640 to -300.
    const float side = (1280 - kLens) / 2;
    Block(e, root, name + "Left", {-half - side / 2, 0}, {side, 720}, kSurround);
    Block(e, root, name + "Right", {half + side / 2, 0}, {side, 720}, kSurround);
    const float band = (720 - kLens) / 2;
    Block(e, root, name + "Top", {0, half + band / 2}, {kLens, band}, kSurround);
    Block(e, root, name + "Bottom", {0, -half - band / 2}, {kLens, band}, kSurround);
    // The lens's corners filled in bands, so that it reads as round.
    constexpr int kBands = 12;
    const float bandHeight = half / kBands;
    for (int corner = 0; corner < 4; ++corner) {
        // Corners 0 and 1 are the lower ones, 2 and 3 the upper; even numbers lie on the left.
        const float sx = corner % 2 == 0 ? -1.0f : 1.0f;
        const float sy = corner < 2 ? -1.0f : 1.0f;
        for (int b = 0; b < kBands; ++b) {
            // Sampled at the middle of a band 25 units high. For b = 0, rise is 287.5 and width
            // about 214; for b = 11, width is about 0.3, so that band is skipped.
            const float fromEdge = (static_cast<float>(b) + 0.5f) * bandHeight;
            const float rise = half - fromEdge;
            const float width = half - std::sqrt(std::max(0.0f, half * half - rise * rise));
            if (width < 1) continue;
            Block(e, root, name + "Corner" + std::to_string(corner) + "_" + std::to_string(b),
                  {sx * (half - width / 2), sy * (half - fromEdge)}, {width, bandHeight + 1},
                  kSurround);
        }
    }
    Block(e, root, name + "CrossH", {0, 0}, {kLens, 2}, kReticle);
    Block(e, root, name + "CrossV", {0, 0}, {2, kLens}, kReticle);
    root.SetActive(false);
    root.transform().SetAsFirstSibling();  // under the HUD's bars, texts and buttons
    return root;
}

}  // namespace

ScopeOverlays BuildScopeOverlays(Engine& e, HudMenuController* hud) {
    ScopeOverlays overlays;
    // Without a HUD the three pointers stay null, so callers must test them before use.
    if (hud == nullptr) return overlays;
    GameObject& panel = hud->gameObject();
    overlays.styles[0] = &Overlay(e, panel, "ScopeOverlay1");

    GameObject& dot = Overlay(e, panel, "ScopeOverlay2");
    Block(e, dot, "ScopeOverlay2Dot", {0, 0}, {8, 8}, Color(0.85f, 0.1f, 0.08f, 0.95f));
    overlays.styles[1] = &dot;

    GameObject& marks = Overlay(e, panel, "ScopeOverlay3");
    // The marks sit 60, 120, 180 and 240 units out, inside the lens's radius of 300, with none
    // above the centre.
    for (int i = 1; i <= 4; ++i) {
        const float step = 60.0f * static_cast<float>(i);
        Block(e, marks, "ScopeOverlay3MarkDown" + std::to_string(i), {0, -step}, {24, 3}, kReticle);
        Block(e, marks, "ScopeOverlay3MarkLeft" + std::to_string(i), {-step, 0}, {3, 24}, kReticle);
        Block(e, marks, "ScopeOverlay3MarkRight" + std::to_string(i), {step, 0}, {3, 24}, kReticle);
    }
    overlays.styles[2] = &marks;
    return overlays;
}

}  // namespace game
