/*
 * Looks up an object's mask by exact type, treating a disabled one as absent.
 */
#include "engine/ui/rect_mask.h"

#include "engine/core/game_object.h"

namespace engine {

const RectMask2D* RectMask2D::On(const GameObject& go) {
    const RectMask2D* mask = go.ComponentOfExactType<RectMask2D>();
    return mask != nullptr && mask->enabled() ? mask : nullptr;
}

}  // namespace engine
