#include "game/services/review.h"

#include "engine/services/service_hub.h"

namespace game {

void Review::ShowInAppReview() {
    StartCoroutine(RequestReview());
}

engine::Routine Review::RequestReview() {
    // The routine keeps its own manager, so a second request started meanwhile runs apart.
    std::shared_ptr<engine::ReviewManager> manager = engine::Services().review().CreateManager();
    _reviewManager = manager;

    auto request = manager->RequestReviewFlow();
    co_await engine::Until([request] { return request->isDone; });
    if (request->error != engine::ReviewErrorCode::NoError) co_return;

    auto launch = manager->LaunchReviewFlow(request->result);
    co_await engine::Until([launch] { return launch->isDone; });
    if (launch->error != engine::ReviewErrorCode::NoError) co_return;

    co_await engine::NextFrame();
}

}  // namespace game
