#pragma once
// NativeDialog: the content of one yes/no dialog of the platform's dialog plugin, and the
// address the plugin opens when the player answers Yes.

#include <functional>
#include <string>

#include "engine/services/dialog.h"

namespace game {

class NativeDialog {
  public:
    // The buttons read "Yes" and "No".
    NativeDialog(std::string title, std::string message);
    NativeDialog(std::string title, std::string message, std::string yesButtonText,
                 std::string noButtonText);

    void SetUrlString(std::string urlString);
    // Asks the plugin to create and show the dialog; `answered` hears which button was pressed.
    void init(std::function<void(engine::DialogButton)> answered = {});

    std::string urlString;

  private:
    std::string title;
    std::string message;
    std::string yesButton;
    std::string noButton;
};

}  // namespace game
