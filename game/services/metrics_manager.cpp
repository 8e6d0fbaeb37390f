/*
 * Starts analytics and forwards design events as pairs of a name and a number, while a cached
 * lookup gives other code the live manager.
 */
#include "game/services/metrics_manager.h"

#include "engine/services/service_hub.h"
#include "game/services/service_settings.h"

namespace game {

engine::Ref<MetricsManager> MetricsManager::_instance;

engine::Ref<MetricsManager> MetricsManager::Instance() {
    if (!_instance) _instance = engine::FindObjectOfType<MetricsManager>();
    return _instance;
}

void MetricsManager::Start() {
    engine::Analytics& analytics = engine::Services().analytics();
    analytics.Initialize();
    // Sent after Initialize; the event's name comes from the service settings.
    analytics.NewDesignEvent(ServiceSettings::Current().analyticsStartupEvent, 24.0f);
}

void MetricsManager::EnterNameAndAge(const std::string& myName, float age) {
    engine::Services().analytics().NewDesignEvent(myName, age);
}

}  // namespace game
