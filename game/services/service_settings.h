#pragma once
// The services' configuration: store and web addresses, the leaderboard and its companion app,
// and the analytics start-up event. One set per process, read on first use from the file the
// game ships (assets/config/services.json); the values below are used for anything the file
// lacks or gets wrong.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

struct StoreLinks {
    std::string rateUs = "https://scrapline.example/store/scrapline";
    std::string moreGames = "https://scrapline.example/store/developer";
    std::string shootingGame = "https://scrapline.example/store/scrapline-shooting";
    std::string veloraGame = "https://scrapline.example/store/scrapline-velora";
    std::string privacyPolicy;  // none built in: nothing opens
    std::string crossPromoOne = "https://scrapline.example/store/scrapline-shooting";
    std::string crossPromoTwo = "https://scrapline.example/store/scrapline-velora";
};

struct LeaderboardSettings {
    std::string leaderboardId = "scrapline_top_score";
    std::string companionAppStoreUrl = "https://scrapline.example/store/scrapline-scores";
    std::string installTitle = "Leaderboard";
    std::string installMessage =
        "The leaderboard needs the Scrapline Scores app. Would you like to install it now?";
    std::string installYes = "Yes";
    std::string installNo = "No";
};

struct ServiceSettings {
    StoreLinks links;
    LeaderboardSettings leaderboard;
    // The design event sent once when the analytics start, with the value 24.
    std::string analyticsStartupEvent = "GameStart";

    // The settings in force: the shipped file's on first use.
    static ServiceSettings& Current();
    // Back to the built-in values (tests).
    static void Reset();
    // The built-in values overlaid with the file's entries; a missing file, or an entry of the
    // wrong kind or an address that cannot be opened, is logged and leaves the built-in value.
    static ServiceSettings FromFile(const std::filesystem::path& file);
    static ServiceSettings FromText(const std::string& text, const std::string& file);
    // assets/config/services.json.
    static std::filesystem::path ShippedFile();
};

// Hands a store or web address to the platform; the game neither checks the result nor waits.
// An empty address opens nothing; only web and store addresses are ever opened.
void OpenLink(std::string_view address);

}  // namespace game
