#pragma once
// Small building blocks for scene builders: the persistent managers, UI widgets and level
// geometry, so that every scene wires them the same way.

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "game/scenes/level_layout.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace engine

namespace game {

class LoadingScript;

// The managers every scene expects: MenuManager (with its loading screen on its own object so
// that it survives loads), GameManager and AdManager. Later copies remove themselves.
void BuildPersistentManagers(engine::Engine& e);

// A screen-space canvas on the virtual 1280x720 canvas.
engine::GameObject& BuildCanvas(engine::Engine& e, const std::string& name, int sortingOrder = 0);
// A full-canvas panel (a screen's root) under a canvas or panel.
engine::GameObject& BuildPanel(engine::Engine& e, engine::GameObject& parent,
                               const std::string& name,
                               engine::Color background = engine::Color::clear());
engine::Text& BuildText(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                        const std::string& text, engine::Vector2 anchor, engine::Vector2 position,
                        engine::Vector2 size, int fontSize = 28);
engine::Button& BuildButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                            const std::string& label, engine::Vector2 anchor,
                            engine::Vector2 position, std::function<void()> onClick,
                            engine::Vector2 size = {260, 70});
// A horizontal slider: the track (what the pointer hits), a fill from the left up to the value
// and a handle at it. The value starts at `value`, without a change event.
engine::Slider& BuildSlider(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                            engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                            float minValue, float maxValue, float value);

// A burst of fire and a flash of light that fade by themselves: the look of every explosion.
engine::GameObject& BuildFireball(engine::Engine& e, const std::string& name);

// Static boxes (floor and walls) with colliders and renderers; the navigation mesh is built from
// their colliders.
engine::GameObject& BuildStaticBox(engine::Engine& e, const std::string& name, const LayoutBox& box,
                                   engine::Color color);

}  // namespace game
