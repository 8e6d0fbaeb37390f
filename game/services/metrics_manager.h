#pragma once
// MetricsManager: starts the analytics SDK and sends the game's design events.

#include <string>

#include "engine/core/engine.h"

namespace game {

class MetricsManager : public engine::Behaviour {
  public:
    static engine::Ref<MetricsManager> _instance;

    // The live manager, found in the loaded scenes when not yet known (it is not kept across
    // scene loads).
    static engine::Ref<MetricsManager> Instance();

    // Starts the SDK, then sends the start-up event with the value 24.
    void Start() override;
    void EnterNameAndAge(const std::string& myName, float age);
};

}  // namespace game
