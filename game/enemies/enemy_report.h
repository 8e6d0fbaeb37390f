#pragma once
// Missing scene data on an enemy is told once per enemy, not every frame.

#include <string>

#include "engine/core/log.h"

namespace game {

inline void ReportOnce(bool& reported, const std::string& text) {
    if (reported) return;
    reported = true;
    engine::Log::Error(text);
}

}  // namespace game
