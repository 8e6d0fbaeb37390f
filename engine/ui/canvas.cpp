#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace engine {

Canvas* Canvas::On(const GameObject& go) {
    return go.ComponentOfExactType<Canvas>();
}

Ref<Canvas> Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        // No early exit: each hit replaces the last, leaving the outermost.
        if (Canvas* c = On(t->gameObject())) root = c;
    }
    return Ref<Canvas>(root);
}

bool Canvas::isRootCanvas() const {
    return rootCanvas().get() == this;
}

void Canvas::OnEnable() {
    engine().System<UiSystem>().RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    engine().System<UiSystem>().UnregisterCanvas(*this);
}

}  // namespace engine
