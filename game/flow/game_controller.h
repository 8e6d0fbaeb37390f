#pragma once
// GameController: a behaviour that hears the eight level events. Override the ones you need;
// every default does nothing, so calling the base from an override is harmless.

#include "engine/core/engine.h"

namespace game {

class GameController : public engine::Behaviour {
  public:
    virtual void OnLevelStart() {}
    virtual void OnLevelFailed() {}
    virtual void OnLevelRestart() {}
    virtual void OnLevelRevive() {}
    virtual void OnLevelPaused() {}
    virtual void OnLevelResume() {}
    virtual void OnLevelComplete() {}
    virtual void OnTaskComplete() {}
};

}  // namespace game
