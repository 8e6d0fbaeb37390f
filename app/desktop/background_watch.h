#pragma once
// Tells the game when the window goes to the background (minimised, hidden or out of focus):
// AppEvent::Backgrounded is announced once per trip, which is when files are made durable.

#include <SDL.h>

namespace app {

class BackgroundWatch {
  public:
    // True when this event sent the window to the background.
    bool Handle(const SDL_WindowEvent& event);
    // The platform says the program is about to be put away (phones).
    bool Enter();
    bool minimized() const { return minimized_; }
    bool inBackground() const { return background_; }

  private:
    bool background_ = false;
    bool minimized_ = false;
};

}  // namespace app
