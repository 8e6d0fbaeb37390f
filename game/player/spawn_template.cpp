/*
 * Both helpers turn an unset scene field into a logged error and a skipped step, so callers of
 * SpawnTemplate must be ready for a null result.
 */
#include "game/player/spawn_template.h"

#include <string>

namespace game {

void LogMissing(const engine::Component& owner, std::string_view field) {
    engine::Log::Error("'" + owner.name() + "': " + std::string(field) +
                       " is not set, the step is skipped");
}

engine::GameObject* SpawnTemplate(const engine::Prefab& prefab, engine::Vector3 position,
                                  engine::Quaternion rotation, const engine::Component& owner,
                                  std::string_view field) {
    // Checked before Instantiate, so an empty template never reaches the engine.
    if (!prefab) {
        LogMissing(owner, field);
        return nullptr;
    }
    return engine::Instantiate(prefab, position, rotation);
}

}  // namespace game
