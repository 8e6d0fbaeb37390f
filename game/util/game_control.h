#pragma once
// gamecontrol1: the test scenes' quit control ("Quit") and their restart into "corridors".

#include "engine/core/engine.h"

namespace game {

class gamecontrol1 : public engine::Behaviour {
  public:
    static constexpr const char* kRestartScene = "corridors";

    void Update() override;
    void restart();

    MESSAGE_TABLE(gamecontrol1, engine::Behaviour, Receiver("restart", &gamecontrol1::restart))
};

}  // namespace game
