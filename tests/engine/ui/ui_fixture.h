#pragma once
// Canvases, rects and buttons built in code for the UI tests, laid out in canvas points.

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace testing_support {

class UiFixture : public EngineTest {
  protected:
    engine::UiSystem& ui() { return eng().System<engine::UiSystem>(); }

    engine::GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        engine::GameObject& go = eng().CreateGameObject(name);
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
        return go;
    }
    // A rect anchored at its parent's bottom-left corner, so positions read as canvas points.
    engine::GameObject& MakeRect(engine::GameObject& parent, const std::string& name,
                                 engine::Vector2 pos, engine::Vector2 size) {
        engine::GameObject& go = eng().CreateGameObject(name, &parent.transform());
        go.AddComponent<engine::RectTransform>().Set({0, 0}, {0, 0}, pos, size, {0, 0});
        return go;
    }
    engine::Button& MakeButton(engine::GameObject& parent, const std::string& name,
                               engine::Vector2 pos, engine::Vector2 size) {
        engine::GameObject& go = MakeRect(parent, name, pos, size);
        go.AddComponent<engine::Image>();
        return go.AddComponent<engine::Button>();
    }
};

}  // namespace testing_support
