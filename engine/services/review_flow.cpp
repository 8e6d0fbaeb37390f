/*
 * Imitates the store's review flow with operations that the caller polls until isDone. The flow
 * and its managers share one State, which holds the configured errors, the counters, the queued
 * work and the identifiers that launches must present. A manager call returns an unfinished
 * operation and queues a closure; the flow's Tick later runs it to fill in the same operation. A
 * request therefore has to finish before its identifier can be launched.
 */
#include "engine/services/review_flow.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

struct LocalReviewFlow::State {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    double seconds = 0.2;
    int managers = 0;
    int requests = 0;
    int launches = 0;
    int cards = 0;
    // Starts at 1 because an id of 0 means no information.
    std::uint64_t nextInfo = 1;
    std::vector<std::uint64_t> issuedInfo;  // handed out by successful requests, single use

    struct Pending {
        double left;
        std::function<void()> finish;
    };
    std::vector<Pending> pending;
};

namespace {

// Holds a share of the State, so its calls remain valid even if the flow object is destroyed
// first; without the flow's Tick, though, its operations stay unfinished.
class LocalReviewManager final : public ReviewManager {
  public:
    explicit LocalReviewManager(std::shared_ptr<LocalReviewFlow::State> state)
        : state_(std::move(state)) {}

    std::shared_ptr<const ReviewOperation<ReviewInfo>> RequestReviewFlow() override {
        auto op = std::make_shared<ReviewOperation<ReviewInfo>>();
        ++state_->requests;
        // Read at the call, so SetRequestError does not alter operations already waiting.
        ReviewErrorCode code = state_->requestError;
        // A raw pointer, because the closure is stored inside the State itself; a shared one would
        // form a cycle and keep the State alive while work is pending.
        auto* state = state_.get();
        state_->pending.push_back({state_->seconds, [op, code, state] {
                                       op->error = code;
                                       if (code == ReviewErrorCode::NoError) {
                                           // Numbers are given on completion and only on success:
                                           // success, failure, success yields 1, none, 2.
                                           op->result.id = state->nextInfo++;
                                           state->issuedInfo.push_back(op->result.id);
                                       }
                                       // Set last, so error and result are in place once this
                                       // reads true.
                                       op->isDone = true;
                                   }});
        return op;
    }

    std::shared_ptr<const ReviewOperation<ReviewLaunch>> LaunchReviewFlow(
        const ReviewInfo& info) override {
        auto op = std::make_shared<ReviewOperation<ReviewLaunch>>();
        ++state_->launches;
        ReviewErrorCode code = state_->launchError;
        // Copied because the caller's info may be gone when the closure runs.
        std::uint64_t id = info.id;
        auto* state = state_.get();
        state_->pending.push_back({state_->seconds, [op, code, id, state] {
                                       auto& issued = state->issuedInfo;
                                       auto it = std::find(issued.begin(), issued.end(), id);
                                       // A configured error takes precedence; an unknown
                                       // identifier matters only when the launch would otherwise
                                       // succeed.
                                       if (code == ReviewErrorCode::NoError && it == issued.end()) {
                                           op->error = ReviewErrorCode::ErrorUnknown;
                                       } else {
                                           op->error = code;
                                       }
                                       // The identifier is spent even if the launch fails.
                                       // Launching id 1 twice without configured errors shows one
                                       // card, then gives ErrorUnknown.
                                       if (it != issued.end()) issued.erase(it);
                                       if (op->error == ReviewErrorCode::NoError) ++state->cards;
                                       op->isDone = true;
                                   }});
        return op;
    }

  private:
    std::shared_ptr<LocalReviewFlow::State> state_;
};

}  // namespace

LocalReviewFlow::LocalReviewFlow() : state_(std::make_shared<State>()) {}

std::shared_ptr<ReviewManager> LocalReviewFlow::CreateManager() {
    ++state_->managers;
    // Sharing the State lets information requested through one manager be launched through
    // another.
    return std::make_shared<LocalReviewManager>(state_);
}

void LocalReviewFlow::SetRequestError(ReviewErrorCode code) {
    state_->requestError = code;
}
void LocalReviewFlow::SetLaunchError(ReviewErrorCode code) {
    state_->launchError = code;
}
void LocalReviewFlow::SetSeconds(double seconds) {
    state_->seconds = seconds;
}
int LocalReviewFlow::managersCreated() const {
    return state_->managers;
}
// Counts calls, including those that fail or are still waiting.
int LocalReviewFlow::requests() const {
    return state_->requests;
}
int LocalReviewFlow::launches() const {
    return state_->launches;
}
int LocalReviewFlow::cardsShown() const {
    return state_->cards;
}

void LocalReviewFlow::Tick(double realSeconds) {
    auto& pending = state_->pending;
    std::vector<std::function<void()>> due;
    for (auto& p : pending) {
        p.left -= realSeconds;
        // Moving the closure out leaves left readable, so the erase below applies the same test.
        // With 0.2 seconds and ticks of 0.15, an operation finishes on the second tick.
        if (p.left <= 0) due.push_back(std::move(p.finish));
    }
    std::erase_if(pending, [](const State::Pending& p) { return p.left <= 0; });
    for (auto& finish : due) finish();
}

}  // namespace engine
