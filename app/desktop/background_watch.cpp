/*
 * Turns SDL window events into two flags and announces only the step from foreground to
 * background, so focus lost followed by minimised gives one announcement.
 */
#include "app/desktop/background_watch.h"

#include "engine/core/application.h"

namespace app {

bool BackgroundWatch::Handle(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            // Set outside Enter, which returns early when a focus loss has already marked the
            // background.
            minimized_ = true;
            return Enter();
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
            return Enter();
        case SDL_WINDOWEVENT_RESTORED:
            minimized_ = false;
            background_ = false;
            return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            background_ = false;
            minimized_ = false;
            return false;
        default:
            return false;
    }
}

bool BackgroundWatch::Enter() {
    if (background_) return false;
    background_ = true;
    engine::Application::Announce(engine::AppEvent::Backgrounded);
    return true;
}

}  // namespace app
