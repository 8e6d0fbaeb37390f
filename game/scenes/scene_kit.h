#pragma once
// Small building blocks for scene builders: the persistent managers, UI widgets and level
// geometry, so that every scene wires them the same way.

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/mesh.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Scrollbar;
class Slider;
class Text;
}  // namespace engine

namespace game {

class LoadingScript;

class MenuManager;

// The managers every scene expects: MenuManager (with its loading screen, laid out by
// assets/ui/loading.json, on its own object so that it survives loads), GameManager and
// AdManager. Later copies remove themselves. Returns the menu manager in force: the one that
// survived from an earlier scene, else the new one.
MenuManager& BuildPersistentManagers(engine::Engine& e);

// A screen-space canvas on the virtual 1280x720 canvas.
engine::GameObject& BuildCanvas(engine::Engine& e, const std::string& name, int sortingOrder = 0);
// A full-canvas panel (a screen's root) under a canvas or panel.
engine::GameObject& BuildPanel(engine::Engine& e, engine::GameObject& parent,
                               const std::string& name,
                               engine::Color background = engine::Color::clear());
engine::Text& BuildText(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                        const std::string& text, engine::Vector2 anchor, engine::Vector2 position,
                        engine::Vector2 size, int fontSize = 28);
// How a button looks: its plate, its label and the tints of its states. The tints multiply the
// plate's colour: the pointer over it brightens it, the selection (keyboard, gamepad) lifts it a
// little (the window also frames the selected control).
struct ButtonStyle {
    engine::Color background{0.16f, 0.2f, 0.26f, 0.92f};
    engine::Color label = engine::Color::white();
    int fontSize = 26;
    // The plate is a RawImage (a picture) instead of an Image: carousel entries tint it.
    bool picture = false;
};
// A button named after the operation it calls; an empty onClick leaves it to be wired later.
engine::Button& BuildButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                            const std::string& label, engine::Vector2 anchor,
                            engine::Vector2 position, std::function<void()> onClick,
                            engine::Vector2 size = {260, 70}, const ButtonStyle& style = {});
// A horizontal slider: the track (what the pointer hits), a fill from the left up to the value
// and a handle at it. The value starts at `value`, without a change event.
engine::Slider& BuildSlider(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                            engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                            float minValue, float maxValue, float value);

// A horizontal scroll bar (value 0 to 1) whose handle slides along the track.
engine::Scrollbar& BuildScrollbar(engine::Engine& e, engine::GameObject& parent,
                                  const std::string& name, engine::Vector2 anchor,
                                  engine::Vector2 position, engine::Vector2 size, float value);
// A carousel view (entries are the children the scene adds under it), fed by the entries' drag
// adapters. Horizontal slides sideways; vertical up and down.
engine::GameObject& BuildCarousel(engine::Engine& e, engine::GameObject& parent,
                                  const std::string& name, engine::Vector2 anchor,
                                  engine::Vector2 position, engine::Vector2 size, bool vertical,
                                  float cellWidth);

// A burst of fire and a flash of light that fade by themselves: the look of every explosion.
engine::GameObject& BuildFireball(engine::Engine& e, const std::string& name);

// Whether a piece shades what is under it: view models and pickups would shade the floor oddly.
enum class PieceShadow { Cast, None };
// A coloured primitive under `parent`, placed in its local space (`euler` in degrees): what props,
// models and view models are made of.
engine::GameObject& AddPiece(engine::Engine& e, engine::PrimitiveType type, const std::string& name,
                             engine::GameObject& parent, engine::Vector3 local,
                             engine::Vector3 scale, engine::Color color, engine::Vector3 euler = {},
                             PieceShadow shadow = PieceShadow::Cast);

// A box by its centre and size, in metres.
struct StaticBox {
    engine::Vector3 center;
    engine::Vector3 size;
};
// A static box (a floor, a wall) with its collider and renderer; the navigation mesh is built
// from such colliders.
engine::GameObject& BuildStaticBox(engine::Engine& e, const std::string& name, const StaticBox& box,
                                   engine::Color color);

}  // namespace game
