#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace engine {

Ref<Canvas> Canvas::rootCanvas() const {
    Ref<Canvas> root(const_cast<Canvas*>(this));
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (auto c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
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
