#pragma once
// Review: asks the store for its in-app review card. Whether the card appears is the store's
// decision; nothing is reported to the player either way.

#include <memory>

#include "engine/core/engine.h"
#include "engine/services/review_flow.h"

namespace game {

class Review : public engine::Behaviour {
  public:
    // The review flow's manager of the latest request; each request makes its own.
    std::shared_ptr<engine::ReviewManager> _reviewManager;

    void ShowInAppReview();

    MESSAGE_TABLE(Review, engine::Behaviour, Receiver("ShowInAppReview", &Review::ShowInAppReview))

  private:
    engine::Routine RequestReview();
};

}  // namespace game
