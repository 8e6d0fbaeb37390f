#include "game/services/service_settings.h"

#include "engine/core/application.h"

namespace game {

ServiceSettings& ServiceSettings::Current() {
    static ServiceSettings settings;
    return settings;
}

void ServiceSettings::Reset() {
    Current() = ServiceSettings{};
}

void OpenLink(std::string_view address) {
    if (address.empty()) return;
    engine::Application::OpenURL(address);
}

}  // namespace game
