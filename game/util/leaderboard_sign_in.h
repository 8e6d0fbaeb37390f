#pragma once
// LeaderboardSignIn: signs the player in to the leaderboard each time its screen is enabled
// (the main menu), so that a completed level can post its score.

#include "engine/core/engine.h"

namespace game {

class LeaderboardSignIn : public engine::Behaviour {
  public:
    void OnEnable() override;
};

}  // namespace game
