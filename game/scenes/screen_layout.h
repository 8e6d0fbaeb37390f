#pragma once
// Screen layouts read from assets/ui/*.json (the format is in assets/ui/README.md): the widget
// tree of a scene's screens, with names, kinds, anchors, sizes, colours and labels. Loading
// validates the whole file and logs one line per fault, naming the file, the element, the field
// and what was expected; a file with any fault is refused. Building puts the tree under a parent
// with the scene kit's widget helpers and hands back the objects by name, so scene code only
// attaches behaviours and wires buttons by name.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {
class Button;
}

namespace game {

enum class LayoutKind {
    Panel,
    Image,
    Bar,
    Text,
    Button,
    Slider,
    Scrollbar,
    Carousel,
    // The on-screen touch controls and what is drawn over the view.
    Stick,
    TouchButton,
    LookArea,
    Overlay,
};

struct LayoutElement {
    std::string name;
    LayoutKind kind = LayoutKind::Panel;
    // A panel without an anchor fills its parent; every other element sits at its anchor.
    bool stretch = false;
    engine::Vector2 anchor{0.5f, 0.5f};
    engine::Vector2 position;
    engine::Vector2 size{100, 100};
    std::optional<engine::Color> color;
    std::optional<engine::Color> labelColor;
    std::string label;
    int fontSize = 28;
    // Text alignment inside its rect: -1 left, 0 centre, 1 right.
    int align = 0;
    bool active = true;
    bool interactable = true;
    // Buttons drawn on a picture (RawImage) rather than a plain plate.
    bool picture = false;
    // Images: the picture they show, tinted by their colour; empty: a plain plate.
    std::string sprite;
    // Sliders and scroll bars.
    float minValue = 0;
    float maxValue = 1;
    float value = 1;
    // Carousels.
    bool vertical = false;
    float cellWidth = 220;
    // On-screen buttons: the input they hold.
    std::string input;
    // Sticks: the drawn base (its centre from the stick's bottom-left corner; default the
    // middle), the knob, and the finger's reach for full deflection (default half the base).
    std::optional<engine::Vector2> basePosition;
    float baseSize = 220;
    float knobSize = 96;
    std::optional<engine::Color> knobColor;
    float radius = 0;
    std::vector<LayoutElement> children;
};

struct ScreenLayout {
    std::string file;  // for messages
    std::vector<LayoutElement> elements;
};

// Reads and validates a layout file; nothing when it is missing or has any fault (each logged).
std::optional<ScreenLayout> LoadScreenLayout(const std::filesystem::path& file);
// The same from text already read; `file` names it in the messages.
std::optional<ScreenLayout> ParseScreenLayout(const std::string& text, const std::string& file);
// A file of assets/ui/ by its name ("main_menu.json").
std::optional<ScreenLayout> LoadUiLayout(const std::string& fileName);

// The objects a layout built, by element name.
class BuiltScreen {
  public:
    // The object of that name; empty (with a logged error naming the layout) when there is none.
    engine::Ref<engine::GameObject> Object(const std::string& name) const;
    // A component on the named object; empty (logged) when the object or the component is missing.
    template <class T>
    engine::Ref<T> Get(const std::string& name) const {
        engine::Ref<engine::GameObject> go = Object(name);
        if (!go) return {};
        engine::Ref<T> component = go->GetComponent<T>();
        if (!component) MissingComponent(name);
        return component;
    }
    bool Has(const std::string& name) const { return objects_.contains(name); }

    // Wires the named button's click to an operation (logged when there is no such button).
    void OnClick(const std::string& name, std::function<void()> operation);
    // Notes that something other than OnClick wires the button (a carousel entry's own click).
    void MarkWired(const std::string& name) { wired_[name] = true; }
    // Every button of the layout, in layout order.
    const std::vector<std::string>& buttons() const { return buttons_; }
    // Buttons of the layout that no OnClick has wired yet, in layout order.
    std::vector<std::string> UnwiredButtons() const;
    // Logs an error for each unwired button; true when there is none.
    bool CheckAllButtonsWired() const;

    // Called by the builder.
    void Add(const std::string& name, engine::GameObject& object, bool isButton);
    void SetFile(std::string file) { file_ = std::move(file); }

  private:
    void MissingComponent(const std::string& name) const;

    std::string file_;
    std::map<std::string, engine::Ref<engine::GameObject>> objects_;
    std::vector<std::string> buttons_;  // layout order
    std::map<std::string, bool> wired_;
};

// Builds the layout's elements under `parent` (a canvas or panel), inactive ones left inactive.
BuiltScreen BuildScreenLayout(engine::Engine& e, engine::GameObject& parent,
                              const ScreenLayout& layout);

}  // namespace game
