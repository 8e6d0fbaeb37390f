/*
 * Builds the object tree that carousel tests share and keeps pointers to the view and its entries.
 * BuildCarousel makes a canvas unless it is given a parent, puts the view below it and then adds
 * the entries in order. The view needs a frame to start before it hands itself to the drag
 * adapters and sets the select states that Pressable and White read. The pointers do not own their
 * objects, and a second build would replace the view but append to the entries.
 */
#pragma once
// A canvas with a horizontal carousel of level or environment entries, each with its picture,
// button and drag adapter, as the selection screens carry them.

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/carousel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "frontend_scene.h"
#include "game/frontend/carousel_items.h"

namespace frontend_testing {

class CarouselFixture : public FrontendTest {
  protected:
    engine::CarouselScrollViewHorizontal* view = nullptr;
    std::vector<game::MyWidgetCarouselItemHorizontal*> entries;

    engine::GameObject& BuildCanvas() {
        auto& canvas = Child("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        return canvas;
    }

    // `count` level entries (or environment entries) numbered 0 up.
    engine::CarouselScrollViewHorizontal& BuildCarousel(int count, bool environments = false,
                                                        engine::GameObject* parent = nullptr) {
        auto& go = Child("Carousel", parent != nullptr ? parent : &BuildCanvas());
        go.AddComponent<engine::RectTransform>().Stretch();
        view = &go.AddComponent<engine::CarouselScrollViewHorizontal>();
        view->cellWidth = 100;
        view->tweenDuration = 0.2f;
        for (int i = 0; i < count; ++i) {
            auto& entryObject = Child("Entry" + std::to_string(i), &go);
            // 80 wide in a cell of 100 leaves a gap of 20 between neighbours.
            entryObject.AddComponent<engine::RectTransform>().sizeDelta = {80, 80};
            auto& picture = entryObject.AddComponent<engine::RawImage>();
            auto& button = entryObject.AddComponent<engine::Button>();
            auto& entry = entryObject.AddComponent<game::MyWidgetCarouselItemHorizontal>();
            // The id matches the position in the entries list and is also the index into the
            // unlock table, so entry 1 follows slot 1.
            entry.buttonId = i;
            entry.isEnvironment = environments;
            entry.isLevel1 = !environments;
            entry.uButton = &button;
            (void)picture;  // looked up by the entry on first use
            entryObject.AddComponent<game::UDragCarouselViewHorizontal>();
            entries.push_back(&entry);
        }
        return *view;
    }

    static bool Pressable(const game::MyWidgetCarouselItemHorizontal& entry) {
        return entry.uButton->enabled() && entry.uButton->interactable;
    }
    static bool White(const game::MyWidgetCarouselItemHorizontal& entry) {
        return entry.GetComponent<engine::RawImage>()->color == engine::Color::white();
    }
};

}  // namespace frontend_testing
