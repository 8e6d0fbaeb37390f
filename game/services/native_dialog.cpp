/*
 * Collects the texts and address of a yes/no dialog and hands them to the platform's dialog
 * service in one call.
 */
#include "game/services/native_dialog.h"

#include <utility>

#include "engine/services/service_hub.h"

namespace game {

// Delegates to the full constructor, so the fields are set in one place.
NativeDialog::NativeDialog(std::string title, std::string message)
    : NativeDialog(std::move(title), std::move(message), "Yes", "No") {}

NativeDialog::NativeDialog(std::string title, std::string message, std::string yesButtonText,
                           std::string noButtonText)
    : title(std::move(title)),
      message(std::move(message)),
      yesButton(std::move(yesButtonText)),
      noButton(std::move(noButtonText)) {}

void NativeDialog::SetUrlString(std::string urlString) {
    this->urlString = std::move(urlString);
}

// Reads the fields now, so SetUrlString must come first.
void NativeDialog::init(std::function<void(engine::DialogButton)> answered) {
    engine::Services().dialogs().Show({title, message, yesButton, noButton, urlString},
                                      std::move(answered));
}

}  // namespace game
