/*
 * Signs in to the local leaderboard, posts scores and reads the tables back, including from a
 * damaged file. Activation must come before authentication, and a successful sign-in before
 * posting. Results arrive through callbacks on a later frame, so the helpers step one frame and
 * return an optional that is empty if no answer came.
 */
#include "engine/services/leaderboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

class LeaderboardTest : public testing_support::EngineTest {
  protected:
    // Zero seconds lets each operation finish on the next frame, which the single step in the
    // helpers relies on.
    LeaderboardTest() { board().SetSeconds(0); }
    engine::LocalLeaderboard& board() { return engine::Services().localLeaderboard(); }

    // Activates first, because authenticating without it fails. The callback writes to a local
    // variable, so it has to run before this returns.
    std::optional<bool> SignIn() {
        std::optional<bool> result;
        board().Activate();
        board().Authenticate([&](bool ok) { result = ok; });
        StepFrames(1);
        return result;
    }
    std::optional<bool> Post(std::int64_t score, const char* id = "top_scores") {
        std::optional<bool> result;
        board().ReportScore(score, id, [&](bool ok) { result = ok; });
        StepFrames(1);
        return result;
    }
};

TEST_F(LeaderboardTest, SigningInNeedsActivationAndFinishesLater) {
    std::optional<bool> early;
    board().Authenticate([&](bool ok) { early = ok; });
    StepFrames(1);
    // Without activation the callback still comes, with false; a caller waiting for it is not left
    // hanging.
    EXPECT_EQ(early, false);
    EXPECT_FALSE(board().isAuthenticated());

    board().Activate();
    std::optional<bool> result;
    board().Authenticate([&](bool ok) { result = ok; });
    EXPECT_FALSE(result.has_value());
    StepFrames(1);
    EXPECT_EQ(result, true);
    EXPECT_TRUE(board().isAuthenticated());
}

TEST_F(LeaderboardTest, AFailingSignInLeavesThePlayerSignedOut) {
    board().SetSignInSucceeds(false);
    EXPECT_EQ(SignIn(), false);
    EXPECT_FALSE(board().isAuthenticated());
}

TEST_F(LeaderboardTest, PostingWhileSignedOutFailsAndWritesNothing) {
    EXPECT_EQ(Post(500), false);
    // A refused post must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(board().filePath()));
    EXPECT_TRUE(board().Table("top_scores").empty());
}

TEST_F(LeaderboardTest, TheLocalTableKeepsEachPlayersBestScoreBestFirst) {
    ASSERT_EQ(SignIn(), true);
    EXPECT_EQ(board().filePath(), dataDir() / "leaderboard.json");
    EXPECT_EQ(Post(120), true);
    // A lower score is accepted as a successful post but does not replace the 120 already held.
    EXPECT_EQ(Post(90), true);
    board().SetPlayerName("Rival");
    EXPECT_EQ(Post(130), true);
    board().SetPlayerName("Player");
    EXPECT_EQ(Post(150), true);
    EXPECT_EQ(Post(7, "other_board"), true);
    auto table = board().Table("top_scores");
    // Four posts leave two rows: Player's 120, 90 and 150 collapse to 150, and Rival's 130 comes
    // second. The 7 went to a table of its own.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].player, "Player");
    EXPECT_EQ(table[0].score, 150);
    EXPECT_EQ(table[1].player, "Rival");
    EXPECT_EQ(table[1].score, 130);
    EXPECT_EQ(board().Table("other_board").at(0).score, 7);
    // An empty board id fails even though the player is signed in.
    EXPECT_EQ(Post(10, ""), false);
}

TEST_F(LeaderboardTest, AnUnreadableTableIsStartedAnewWithoutCrashing) {
    ASSERT_EQ(SignIn(), true);
    // Three kinds of damage: text that is not JSON, JSON whose top level is not an object, and a
    // proper table whose rows have wrong types or lack a score.
    const char* contents[] = {
        "not json {", "[1,2,3]",
        R"({"top_scores":[{"player":5,"score":"high"},7,{"player":"Player"}]})"};
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        {
            // The inner block closes the stream, so the text is on disk before the board is used.
            std::ofstream out(board().filePath(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        EXPECT_NO_THROW(board().Table("top_scores"));
        EXPECT_EQ(Post(42), true);
        auto table = board().Table("top_scores");
        ASSERT_FALSE(table.empty());
        // With the damaged rows ignored, 42 is the best score; a broken row read as a high score
        // would sit above it.
        EXPECT_EQ(table[0].score, 42);
    }
}

}  // namespace
