/*
 * Writes plain-text views of the running UI: the active screens with the top of the menu stack,
 * the active texts, and the buttons a press would reach. Each dump function hands a lambda to
 * ForEachActiveInHierarchyOrder, which sets the order of the lines, and the lambda picks out the
 * components it wants and prints them. RegisterScreenDumpSections makes the three available to the
 * dump by name.
 */
#include "app/screen_dump.h"

#include <ostream>
#include <string>

#include "app/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/flow/menu_controller.h"
#include "game/flow/menu_manager.h"

namespace app {
namespace {

// Calls fn for every object active in the hierarchy: roots in creation order, then children in
// sibling order, depth first.
template <class Fn>
void ForEachActiveInHierarchyOrder(const engine::GameObject& object, Fn& fn) {
    // An inactive object ends its whole branch, so nothing below it is visited.
    if (!object.activeInHierarchy()) return;
    fn(object);
    for (const engine::Transform* child : object.transform().children()) {
        ForEachActiveInHierarchyOrder(child->gameObject(), fn);
    }
}

// Starts only from objects without a parent, because children are reached through their parents
// and would otherwise be visited twice. The callable is held here by value and passed down by
// reference, so one instance serves the whole walk.
template <class Fn>
void ForEachActiveInHierarchyOrder(engine::Engine& engine, Fn fn) {
    for (const engine::GameObject* object : engine.allObjects()) {
        if (object->transform().parent() == nullptr) ForEachActiveInHierarchyOrder(*object, fn);
    }
}

// Keeps a text on one output line and its end recognisable: the three characters a"b become
// "a\"b", and a line break becomes a backslash and an n. Other bytes pass through unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    out += '"';
    return out;
}

void DumpScreenLine(const game::IMenuController& screen, std::ostream& out) {
    out << screen.gameObject().name() << " [" << screen.TypeName() << "]";
}

}  // namespace

void DumpScreens(engine::Engine& engine, std::ostream& out) {
    ForEachActiveInHierarchyOrder(engine, [&out](const engine::GameObject& object) {
        for (const auto& component : object.components()) {
            // The cast selects by interface, so an object carrying two enabled screens gets two
            // lines.
            const auto* screen = dynamic_cast<const game::IMenuController*>(component.get());
            if (screen == nullptr || !screen->enabled()) continue;
            DumpScreenLine(*screen, out);
            out << '\n';
        }
    });
    out << "top of stack: ";
    engine::Ref<game::MenuManager> manager = game::MenuManager::Instance();
    if (manager && manager->TopStack) {
        const game::IMenuController& top = *manager->TopStack;
        DumpScreenLine(top, out);
        // The stack can name a screen that the walk above skipped, and the suffix explains why it
        // is not in the list.
        if (!top.gameObject().activeInHierarchy()) out << " (inactive)";
    } else {
        out << (manager ? "none" : "no menu manager");
    }
    out << '\n';
}

void DumpTexts(engine::Engine& engine, std::ostream& out) {
    ForEachActiveInHierarchyOrder(engine, [&out](const engine::GameObject& object) {
        for (const auto& component : object.components()) {
            const auto* text = dynamic_cast<const engine::Text*>(component.get());
            if (text == nullptr || !text->enabled()) continue;
            out << object.name() << ": " << Escaped(text->text) << '\n';
        }
    });
}

void DumpPressableButtons(engine::Engine& engine, std::ostream& out) {
    engine::UiSystem& ui = engine.System<engine::UiSystem>();
    ForEachActiveInHierarchyOrder(engine, [&](const engine::GameObject& object) {
        engine::Ref<engine::Button> button = object.GetComponent<engine::Button>();
        if (!button || !button->IsActive() || !button->IsInteractable()) return;
        // What a finger at the centre would press: the topmost target and its click handler.
        engine::Vector2 centre =
            engine::RectTransform::FrameOf(object.transform()).CanvasRect().center();
        engine::Ref<engine::Graphic> hit = ui.Raycast(centre);
        if (!hit) return;
        engine::Ref<engine::GameObject> handler =
            engine::ui_events::GetEventHandler<engine::IPointerClickHandler>(&hit->gameObject());
        // The graphic hit may belong to another object than the button, so the object that would
        // handle the click is compared. A button covered at its centre gets a different handler,
        // or none, and is left out.
        if (handler.get() != &object) return;
        out << object.name();
        if (auto label = object.GetComponentInChildren<engine::Text>();
            label && !label->text.empty())
            out << ' ' << Escaped(label->text);
        out << '\n';
    });
}

void RegisterScreenDumpSections() {
    // The initialiser of a static local runs once, so later calls register nothing.
    static const bool registered = [] {
        RegisterDumpSection("screens", DumpScreens);
        RegisterDumpSection("texts", DumpTexts);
        RegisterDumpSection("buttons", DumpPressableButtons);
        return true;
    }();
    (void)registered;
}

}  // namespace app
