/*
 * Registers enabled environments with the RenderWorld and looks up the one in force.
 */
#include "engine/render/render_environment.h"

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

namespace engine {

Ref<RenderEnvironment> RenderEnvironment::Current() {
    Engine* e = Engine::Current();
    const auto* world = e != nullptr ? e->FindSystem<RenderWorld>() : nullptr;
    if (world == nullptr) return {};
    // The list is ordered by instance id, so the oldest live environment wins, not the one enabled
    // last.
    for (const auto& env : world->environments()) {
        if (env) return env;
    }
    return {};
}

void RenderEnvironment::OnEnable() {
    engine().System<RenderWorld>().Add(*this);
}

void RenderEnvironment::OnDisable() {
    if (auto* world = engine().FindSystem<RenderWorld>()) world->Remove(*this);
}

}  // namespace engine
