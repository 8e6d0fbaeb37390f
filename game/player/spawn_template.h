#pragma once
// Creating the shots' templates (impacts, explosions, projectiles) with the check every caller
// needs: an empty template is scene data left unset, so it is logged and nothing is created.

#include <string_view>

#include "engine/core/engine.h"

namespace game {

// Builds `prefab` at the pose; null (and an error naming `owner` and `field`) when it is empty.
engine::GameObject* SpawnTemplate(const engine::Prefab& prefab, engine::Vector3 position,
                                  engine::Quaternion rotation, const engine::Component& owner,
                                  std::string_view field);

// Logs that a field the behaviour needs is empty; the step it was needed for is skipped.
void LogMissing(const engine::Component& owner, std::string_view field);

}  // namespace game
