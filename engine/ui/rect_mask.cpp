#include "engine/ui/rect_mask.h"

#include <typeinfo>

#include "engine/core/game_object.h"

namespace engine {

const RectMask2D* RectMask2D::On(const GameObject& go) {
    // Component 0 is always the object's Transform.
    const auto& all = go.components();
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (typeid(*all[i]) != typeid(RectMask2D)) continue;
        const auto* mask = static_cast<const RectMask2D*>(all[i].get());
        return mask->enabled() ? mask : nullptr;
    }
    return nullptr;
}

}  // namespace engine
