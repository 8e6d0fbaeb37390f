#pragma once
// LeaderboardService: the game's wrapper around the leaderboard. Signing in offers to install
// the service's companion app when it is missing; posting a score needs a signed-in player.
// Neither waits for an answer.

#include <cstdint>

namespace game {

class LeaderboardService {
  public:
    // Offers the companion app's install prompt when the app is missing; otherwise activates
    // the service and starts signing the local player in.
    static void SignIn();
    // Reports the score to the game's leaderboard if the player is signed in; else nothing.
    static void PostScore(std::int32_t score);
};

}  // namespace game
