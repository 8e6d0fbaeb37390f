#pragma once
// MarketingIconScript: the cross-promotion icons of a screen, shown only once the advertising
// release date has passed.

#include <vector>

#include "engine/core/engine.h"

namespace game {

class MarketingIconScript : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> marketingICONS;

    void Start() override;
};

}  // namespace game
