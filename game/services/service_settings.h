#pragma once
// The services' configuration: store and web addresses, the leaderboard and its companion app,
// and the analytics start-up event. One set per process; the program may change it at start-up.

#include <string>
#include <string_view>

namespace game {

struct StoreLinks {
    std::string rateUs = "https://play.google.com/store/apps/details?id=com.scrapline.game";
    std::string moreGames = "https://play.google.com/store/apps/developer?id=Scrapline+Games";
    std::string shootingGame =
        "https://play.google.com/store/apps/details?id=com.scrapline.shooting";
    std::string veloraGame = "https://play.google.com/store/apps/details?id=com.scrapline.velora";
    std::string privacyPolicy;  // none yet: nothing opens
    std::string crossPromoOne =
        "https://play.google.com/store/apps/details?id=com.scrapline.shooting";
    std::string crossPromoTwo =
        "https://play.google.com/store/apps/details?id=com.scrapline.velora";
};

struct LeaderboardSettings {
    std::string leaderboardId = "scrapline_top_score";
    std::string companionAppStoreUrl =
        "https://play.google.com/store/apps/details?id=com.google.android.play.games";
    std::string installTitle = "Leaderboard";
    std::string installMessage =
        "The leaderboard needs the Play Games app. Would you like to install it now?";
    std::string installYes = "Yes";
    std::string installNo = "No";
};

struct ServiceSettings {
    StoreLinks links;
    LeaderboardSettings leaderboard;
    // The design event sent once when the analytics start, with the value 24.
    std::string analyticsStartupEvent = "GameStart";

    static ServiceSettings& Current();
    // Back to the built-in values (tests).
    static void Reset();
};

// Hands a store or web address to the platform; the game neither checks the result nor waits.
// An empty address opens nothing; only web and store addresses are ever opened.
void OpenLink(std::string_view address);

}  // namespace game
