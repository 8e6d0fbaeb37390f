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

    // The frame owns the operations; the waits see them through plain pointers (GCC 12 destroys
    // captured smart pointers of a co_await temporary twice).
    auto request = manager->RequestReviewFlow();
    const auto* requested = request.get();
    co_await engine::Until([requested] { return requested->isDone; });
    if (requested->error != engine::ReviewErrorCode::NoError) co_return;

    auto launch = manager->LaunchReviewFlow(requested->result);
    const auto* launched = launch.get();
    co_await engine::Until([launched] { return launched->isDone; });
    if (launched->error != engine::ReviewErrorCode::NoError) co_return;

    co_await engine::NextFrame();
}

}  // namespace game
