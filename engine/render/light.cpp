/*
 * Puts an enabled light on the RenderWorld's list and takes it off again when disabled.
 */
#include "engine/render/light.h"

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

namespace engine {

void Light::OnEnable() {
    engine().System<RenderWorld>().Add(*this);
}

void Light::OnDisable() {
    if (auto* world = engine().FindSystem<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
