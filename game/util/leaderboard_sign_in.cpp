/*
 * Passes each enable on to LeaderboardService and keeps no state itself.
 */
#include "game/util/leaderboard_sign_in.h"

#include "game/services/leaderboard_service.h"

namespace game {

void LeaderboardSignIn::OnEnable() {
    LeaderboardService::SignIn();
}

}  // namespace game
