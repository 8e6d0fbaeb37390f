#pragma once
// Testing: four ad test buttons of a debug screen; they do nothing in this build.

#include "engine/core/engine.h"

namespace game {

class Testing : public engine::Behaviour {
  public:
    void ShowAd1() {}
    void ShowAd2() {}
    void ShowAd3() {}
    void ShowAd4() {}

    MESSAGE_TABLE(Testing, engine::Behaviour, Receiver("ShowAd1", &Testing::ShowAd1),
                  Receiver("ShowAd2", &Testing::ShowAd2), Receiver("ShowAd3", &Testing::ShowAd3),
                  Receiver("ShowAd4", &Testing::ShowAd4))
};

}  // namespace game
