/*
 * Advances the timed services after each update and looks up the current engine's hub.
 */
#include "engine/services/service_hub.h"

#include <stdexcept>

namespace engine {

// The analytics time source reads clock_ through this at each call, so later clock changes are
// seen.
ServiceHub::ServiceHub(Engine& engine)
    : engine_(engine), analytics_([this] { return clock_.LocalNow(); }) {}

void ServiceHub::AfterUpdate(float) {
    double real = engine_.time().unscaledDeltaTime;
    ads_.Tick(real);
    relay_.Tick(real);
    review_.Tick(real);
    leaderboard_.Tick(real);
}

ServiceHub& Services() {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        throw std::logic_error("Platform services asked for with no engine running");
    return engine->System<ServiceHub>();
}

}  // namespace engine
