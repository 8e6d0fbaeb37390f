/*
 * Runs the local relay ad network through starting, loading, showing and ending videos, and
 * compares what a listener hears with the expected sequence. The fixture's listener turns each
 * callback into a short string in one shared list, so order and arguments are checked together.
 * Loads and most notifications arrive on later frames, so tests step frames before reading the
 * list and clear it to drop the start-up messages.
 */
#include "engine/services/relay_ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

using engine::RelayShowResult;

class RelayAdNetworkTest : public testing_support::EngineTest {
  protected:
    RelayAdNetworkTest() {
        // Loads finish on the next frame, while a show time of -1 leaves the tests to end videos
        // with CompleteVideo or SkipVideo.
        net().SetLoadSeconds(0);
        net().SetShowSeconds(-1);
        // The four callbacks are ready, start, finish and error, in that order. Each entry begins
        // with its kind, so one list can hold them all.
        net().AddListener({[this](const std::string& p) { heard.push_back("ready " + p); },
                           [this](const std::string& p) { heard.push_back("start " + p); },
                           [this](const std::string& p, RelayShowResult r) {
                               heard.push_back("finish " + p + " " + Name(r));
                           },
                           [this](const std::string& m) { heard.push_back("error " + m); }});
    }
    static std::string Name(RelayShowResult r) {
        switch (r) {
            case RelayShowResult::Finished:
                return "finished";
            case RelayShowResult::Skipped:
                return "skipped";
            default:
                return "failed";
        }
    }
    engine::LocalRelayAdNetwork& net() { return engine::Services().localRelayAds(); }
    std::vector<std::string> heard;
};

TEST_F(RelayAdNetworkTest, InitialisingMakesTheDefaultAndRewardedPlacementsReady) {
    EXPECT_FALSE(net().IsReady());
    net().Initialize("1234567");
    EXPECT_FALSE(net().IsReady("rewardedVideo"));  // still loading
    StepFrames(1);
    // Without an argument, readiness is asked for the default placement, video; the rewarded one
    // has to be named.
    EXPECT_TRUE(net().IsReady());
    EXPECT_TRUE(net().IsReady("video"));
    EXPECT_TRUE(net().IsReady("rewardedVideo"));
    EXPECT_FALSE(net().IsReady("banner"));
    EXPECT_EQ(heard, (std::vector<std::string>{"ready video", "ready rewardedVideo"}));
    EXPECT_EQ(net().gameId(), "1234567");
}

TEST_F(RelayAdNetworkTest, StartingWithoutAGameIdOrOnAnUnsupportedDeviceReportsAnError) {
    net().Initialize("");
    StepFrames(2);
    EXPECT_FALSE(net().isInitialized());
    ASSERT_EQ(heard.size(), 1u);
    // Finding the prefix at position 0 means the entry starts with it; the wording of the error is
    // left open.
    EXPECT_EQ(heard[0].rfind("error ", 0), 0u);

    heard.clear();
    net().SetSupported(false);
    net().Initialize("1234567");
    StepFrames(2);
    EXPECT_FALSE(net().IsReady());
    // One error and no ready messages: an unsupported device does not begin loading.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(RelayAdNetworkTest, AShownVideoStartsFinishesAndLoadsTheNextOne) {
    net().Initialize("1234567");
    StepFrames(1);
    heard.clear();
    net().Show("rewardedVideo");
    EXPECT_EQ(net().showingPlacement(), "rewardedVideo");
    // Showing uses up the loaded video at once, before any frame passes.
    EXPECT_FALSE(net().IsReady("rewardedVideo"));
    StepFrames(1);
    net().CompleteVideo();
    // Two frames leave room for the finish message and then for the automatic load of the next
    // video, which makes the placement ready again without a new request.
    StepFrames(2);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo finished",
                                        "ready rewardedVideo"}));
    EXPECT_TRUE(net().IsReady("rewardedVideo"));
    EXPECT_EQ(net().timesShown("rewardedVideo"), 1);
}

TEST_F(RelayAdNetworkTest, ShowingWhatIsNotReadyFailsAndSkippingIsReported) {
    net().Initialize("1234567");
    // Initialize has been called but no frame has passed, so nothing is loaded. The call reports a
    // failed finish with no start before it.
    net().Show();  // not loaded yet
    StepFrames(1);
    EXPECT_EQ(heard.at(0), "finish video failed");
    heard.clear();
    net().Show();
    net().SkipVideo();
    StepFrames(1);
    // Entry 0 is the start of the second attempt, so the skipped finish is entry 1.
    EXPECT_EQ(heard.at(1), "finish video skipped");
}

TEST_F(RelayAdNetworkTest, PlacementsWithoutFillAreNeverReady) {
    net().SetFill("rewardedVideo", false);
    net().Initialize("1234567");
    StepFrames(2);
    // The default placement is unaffected: missing fill in one placement does not hold up the
    // other.
    EXPECT_TRUE(net().IsReady());
    EXPECT_FALSE(net().IsReady("rewardedVideo"));
    EXPECT_EQ(heard, (std::vector<std::string>{"ready video",
                                               "error No fill for placement rewardedVideo"}));
}

TEST_F(RelayAdNetworkTest, ARemovedListenerHearsNothingMore) {
    int id =
        net().AddListener({[&](const std::string&) { heard.push_back("second"); }, {}, {}, {}});
    net().RemoveListener(id);
    net().Initialize("1234567");
    StepFrames(1);
    // Just the fixture's two ready messages; a listener that was still attached would add at least
    // one more.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(net().listenerCount(), 1u);
}

}  // namespace
