#pragma once
// The bomb the remoter sets down: on "detonate" it explodes after a short fuse of game time.

#include "engine/core/engine.h"

namespace game {

class remotebomb : public engine::Behaviour {
  public:
    float waitdetonate = 0.8f;  // seconds of game time: a paused game holds the fuse
    engine::Prefab explosion;

    void detonate();

    MESSAGE_TABLE(remotebomb, engine::Behaviour, Receiver("detonate", &remotebomb::detonate))

  private:
    engine::Routine ExplodeAfterFuse();
    bool lit_ = false;
};

}  // namespace game
