/*
 * Walks through the two-step review flow: request review information, then launch the card with
 * it. Both calls return an operation object at once, and it is marked done on a later frame, so
 * the tests step a frame before using the result or error. Errors can be configured for either
 * step, and the number of cards shown tells whether a launch had any effect.
 */
#include "engine/services/review_flow.h"

#include <gtest/gtest.h>

#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

using engine::ReviewErrorCode;

class ReviewFlowTest : public testing_support::EngineTest {
  protected:
    ReviewFlowTest() { flow().SetSeconds(0); }
    engine::LocalReviewFlow& flow() { return engine::Services().localReview(); }
};

TEST_F(ReviewFlowTest, RequestThenLaunchShowsTheCardAsynchronously) {
    auto manager = flow().CreateManager();
    auto request = manager->RequestReviewFlow();
    EXPECT_FALSE(request->isDone);
    StepFrames(1);
    ASSERT_TRUE(request->isDone);
    EXPECT_EQ(request->error, ReviewErrorCode::NoError);
    // A successful request carries a non-zero id; a failed one leaves it at 0, as the next test
    // checks.
    EXPECT_NE(request->result.id, 0u);
    auto launch = manager->LaunchReviewFlow(request->result);
    EXPECT_FALSE(launch->isDone);
    StepFrames(1);
    EXPECT_TRUE(launch->isDone);
    EXPECT_EQ(launch->error, ReviewErrorCode::NoError);
    EXPECT_EQ(flow().cardsShown(), 1);
}

TEST_F(ReviewFlowTest, ConfiguredErrorsFinishTheOperationsWithThatCode) {
    flow().SetRequestError(ReviewErrorCode::PlayStoreNotFound);
    auto manager = flow().CreateManager();
    auto request = manager->RequestReviewFlow();
    StepFrames(1);
    EXPECT_TRUE(request->isDone);
    EXPECT_EQ(request->error, ReviewErrorCode::PlayStoreNotFound);
    EXPECT_EQ(request->result.id, 0u);

    // The same manager is used again, so changing the configured error affects requests it makes
    // afterwards.
    flow().SetRequestError(ReviewErrorCode::NoError);
    flow().SetLaunchError(ReviewErrorCode::NetworkError);
    auto ok = manager->RequestReviewFlow();
    StepFrames(1);
    auto launch = manager->LaunchReviewFlow(ok->result);
    StepFrames(1);
    EXPECT_EQ(launch->error, ReviewErrorCode::NetworkError);
    // A launch that ends in an error must not count as a shown card.
    EXPECT_EQ(flow().cardsShown(), 0);
}

TEST_F(ReviewFlowTest, ReviewInformationIsSingleUseAndMustComeFromARequest) {
    auto manager = flow().CreateManager();
    // Default-constructed information was not issued by any request, so launching with it has to
    // fail.
    auto forged = manager->LaunchReviewFlow(engine::ReviewInfo{});
    auto request = manager->RequestReviewFlow();
    StepFrames(1);
    auto first = manager->LaunchReviewFlow(request->result);
    // Launched before any frame passes, so both operations hold the same information. The first
    // uses it up and the second ends in an error, leaving one card.
    auto second = manager->LaunchReviewFlow(request->result);
    StepFrames(1);
    EXPECT_EQ(forged->error, ReviewErrorCode::ErrorUnknown);
    EXPECT_EQ(first->error, ReviewErrorCode::NoError);
    EXPECT_EQ(second->error, ReviewErrorCode::ErrorUnknown);
    EXPECT_EQ(flow().cardsShown(), 1);
}

TEST_F(ReviewFlowTest, OperationsTakeTheConfiguredRealTime) {
    // The wait is in real seconds, so it passes although the time scale is 0. At 0.4 seconds the
    // request is still open; at 0.6 it is past the 0.5 set here.
    flow().SetSeconds(0.5);
    engine::Time::SetTimeScale(0);
    // The manager is not kept, so the operation has to finish without the caller holding on to it.
    auto request = flow().CreateManager()->RequestReviewFlow();
    StepSeconds(0.4);
    EXPECT_FALSE(request->isDone);
    StepSeconds(0.2);
    EXPECT_TRUE(request->isDone);
}

}  // namespace
