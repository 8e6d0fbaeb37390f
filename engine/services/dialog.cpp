/*
 * Open dialogs wait in a list, oldest first, until Answer removes one, opens its address on Yes
 * and calls its handler.
 */
#include "engine/services/dialog.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {

int LocalDialogPlugin::Show(DialogRequest request, std::function<void(DialogButton)> answered) {
    int id = nextId_++;
    ++shown_;
    open_.push_back({id, std::move(request), std::move(answered)});
    return id;
}

bool LocalDialogPlugin::Answer(int id, DialogButton button) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const auto& d) { return d.id == id; });
    if (it == open_.end()) return false;
    // Taken out of the list before the handler runs, since a handler may show or answer dialogs
    // and so invalidate the iterator. It also means a dialog is answered once.
    OpenDialog dialog = std::move(*it);
    open_.erase(it);
    if (button == DialogButton::Yes && !dialog.request.url.empty()) {
        Application::OpenURL(dialog.request.url);
    }
    if (dialog.answered) {
        try {
            dialog.answered(button);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a dialog answer handler: ") + e.what());
        }
    }
    return true;
}

bool LocalDialogPlugin::AnswerNewest(DialogButton button) {
    return !open_.empty() && Answer(open_.back().id, button);
}

}  // namespace engine
