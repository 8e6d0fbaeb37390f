#pragma once
// The store's in-app review flow: a manager requests the flow, then launches it with the
// information the request returned. Both steps are asynchronous operations that finish later,
// each with an error code; whether the store then shows its review card is the store's choice.

#include <cstdint>
#include <memory>

namespace engine {

enum class ReviewErrorCode { NoError, ErrorUnknown, PlayStoreNotFound, NetworkError };

struct ReviewInfo {
    std::uint64_t id = 0;  // 0: no information
};

struct ReviewLaunch {};

template <class Result>
struct ReviewOperation {
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    Result result{};
};

class ReviewManager {
  public:
    virtual ~ReviewManager() = default;
    virtual std::shared_ptr<const ReviewOperation<ReviewInfo>> RequestReviewFlow() = 0;
    virtual std::shared_ptr<const ReviewOperation<ReviewLaunch>> LaunchReviewFlow(
        const ReviewInfo& info) = 0;
};

class ReviewFlow {
  public:
    virtual ~ReviewFlow() = default;
    virtual std::shared_ptr<ReviewManager> CreateManager() = 0;
};

// The review flow on this machine: operations finish after a short real-time delay with the
// configured error codes. A launch with information that no successful request gave fails.
class LocalReviewFlow final : public ReviewFlow {
  public:
    LocalReviewFlow();
    std::shared_ptr<ReviewManager> CreateManager() override;

    // ---- configuration ----
    void SetRequestError(ReviewErrorCode code);
    void SetLaunchError(ReviewErrorCode code);
    void SetSeconds(double seconds);  // real time each operation takes (0: the next tick)

    // ---- counts ----
    int managersCreated() const;
    int requests() const;
    int launches() const;    // launch operations started
    int cardsShown() const;  // launches that succeeded

    void Tick(double realSeconds);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
