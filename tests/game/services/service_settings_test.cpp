// The services' configuration file: read leniently (a damaged entry is logged and keeps its
// built-in value), and the shipped file names only the game's own addresses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/services/service_settings.h"
#include "support/engine_fixture.h"

namespace {

using ::testing::HasSubstr;

class ServiceSettingsTest : public testing_support::EngineTest {};

// Reading goes entry by entry: a damaged entry costs its own value and does not stop the entries
// after it.
TEST_F(ServiceSettingsTest, GoodEntriesOverrideAndDamagedOnesKeepTheBuiltInValue) {
    // Default construction gives the built-in values to compare with, so the test need not repeat
    // them.
    const game::ServiceSettings builtIn;
    // Mixes two usable entries with a number and a list where text is expected, an address with a
    // refused scheme, and unknown names at both levels. The second argument names the source.
    game::ServiceSettings s = game::ServiceSettings::FromText(R"json({
      "links": { "rateUs": "market://details?id=com.scrapline.game",
                 "moreGames": 42,
                 "privacyPolicy": "javascript:alert(1)",
                 "crossPromoOne": "",
                 "colour": "red" },
      "leaderboard": { "leaderboardId": "weekly" },
      "analyticsStartupEvent": ["GameStart"],
      "extra": true
    })json",
                                                              "services.json");
    EXPECT_EQ(s.links.rateUs, "market://details?id=com.scrapline.game");
    EXPECT_EQ(s.links.moreGames, builtIn.links.moreGames);
    EXPECT_EQ(s.links.privacyPolicy, builtIn.links.privacyPolicy);
    EXPECT_EQ(s.links.crossPromoOne, "");  // an empty address is allowed: it opens nothing
    EXPECT_EQ(s.leaderboard.leaderboardId, "weekly");
    // Left out of the text altogether, which also keeps the built-in value.
    EXPECT_EQ(s.leaderboard.installTitle, builtIn.leaderboard.installTitle);
    EXPECT_EQ(s.analyticsStartupEvent, builtIn.analyticsStartupEvent);
    // Nested entries are reported with their path, such as links.moreGames, so the faulty line can
    // be found.
    for (const char* message :
         {"\"links.moreGames\" is not a text",
          "\"links.privacyPolicy\" is not a web or store address",
          "unknown entry \"links.colour\" ignored", "\"analyticsStartupEvent\" is not a text",
          "unknown entry \"extra\" ignored"}) {
        EXPECT_TRUE(engine::Log::Contains(message)) << message;
    }
    // The reports above are logged below error level.
    EXPECT_EQ(engine::Log::ErrorCount(), 0u);
}

TEST_F(ServiceSettingsTest, AMissingOrUnreadableFileGivesTheBuiltInValues) {
    const game::ServiceSettings builtIn;
    game::ServiceSettings missing = game::ServiceSettings::FromFile(dataDir() / "none.json");
    EXPECT_EQ(missing.links.rateUs, builtIn.links.rateUs);
    // The report has to be the newest log line, so this check comes before the next read.
    EXPECT_THAT(engine::Log::Lines().back().text, HasSubstr("Service settings not found: "));
    // The text breaks off after a key, so it cannot be parsed at all and no entry is taken from
    // it.
    game::ServiceSettings damaged = game::ServiceSettings::FromText("{ \"links\": ", "x.json");
    EXPECT_EQ(damaged.links.veloraGame, builtIn.links.veloraGame);
    EXPECT_THAT(engine::Log::Lines().back().text, HasSubstr("x.json is not a JSON object"));
}

TEST_F(ServiceSettingsTest, TheShippedFileReadsCleanlyAndNamesOnlyOurOwnAddresses) {
    game::ServiceSettings s = game::ServiceSettings::FromFile(game::ServiceSettings::ShippedFile());
    // No log line at all means no damaged and no unknown entry, given that the log starts empty.
    EXPECT_EQ(engine::Log::Lines().size(), 0u);
    for (const std::string* address :
         {&s.links.rateUs, &s.links.moreGames, &s.links.shootingGame, &s.links.veloraGame,
          &s.links.privacyPolicy, &s.links.crossPromoOne, &s.links.crossPromoTwo,
          &s.leaderboard.companionAppStoreUrl}) {
        // An empty address fails this check too, although the reader accepts one.
        EXPECT_THAT(*address, ::testing::StartsWith("https://scrapline.example/"));
    }
}

}  // namespace
