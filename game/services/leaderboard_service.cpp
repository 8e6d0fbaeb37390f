/*
 * Signs the player in to the leaderboard and reports scores, reading its texts and ids from
 * ServiceSettings. Results arrive in callbacks that only write to the log, so callers learn
 * nothing of success or failure.
 */
#include "game/services/leaderboard_service.h"

#include <string>

#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "game/services/native_dialog.h"
#include "game/services/service_settings.h"

namespace game {

void LeaderboardService::SignIn() {
    engine::Leaderboard& board = engine::Services().leaderboard();
    const LeaderboardSettings& settings = ServiceSettings::Current().leaderboard;
    if (!board.isCompanionAppInstalled()) {
        NativeDialog prompt(settings.installTitle, settings.installMessage, settings.installYes,
                            settings.installNo);
        // The address must be set before init, which hands the dialog's content over.
        prompt.SetUrlString(settings.companionAppStoreUrl);
        prompt.init([](engine::DialogButton button) {
            engine::Log::Info(button == engine::DialogButton::Yes ? "Install prompt: Yes pressed"
                                                                  : "Install prompt: No pressed");
        });
        // Sign-in isn't resumed after the prompt; SignIn has to be called again once the app is
        // installed.
        return;
    }
    board.Activate();
    board.Authenticate([](bool ok) {
        engine::Log::Info(ok ? "Leaderboard: signed in" : "Leaderboard: sign-in failed");
    });
}

void LeaderboardService::PostScore(std::int32_t score) {
    engine::Leaderboard& board = engine::Services().leaderboard();
    // A score posted while signed out is dropped, not queued for later.
    if (!board.isAuthenticated()) return;
    board.ReportScore(score, ServiceSettings::Current().leaderboard.leaderboardId, [](bool ok) {
        if (!ok) engine::Log::Warning("Leaderboard: the score was not posted");
    });
}

}  // namespace game
