#pragma once
// The native yes/no dialog: a title, a message, two button texts and an address. When the
// player answers Yes, the plugin opens the address (through Application::OpenURL, so only web
// and store addresses open); either answer then reaches the caller's handler.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class DialogButton { Yes, No };

struct DialogRequest {
    std::string title;
    std::string message;
    std::string yesButton;
    std::string noButton;
    std::string url;
};

class DialogPlugin {
  public:
    virtual ~DialogPlugin() = default;
    // Shows the dialog; returns its id (never 0).
    virtual int Show(DialogRequest request, std::function<void(DialogButton)> answered) = 0;
};

// Dialogs stay open until the program (or a test) answers them; the windowed program draws
// openDialogs().
class LocalDialogPlugin final : public DialogPlugin {
  public:
    struct OpenDialog {
        int id = 0;
        DialogRequest request;
        std::function<void(DialogButton)> answered;
    };

    int Show(DialogRequest request, std::function<void(DialogButton)> answered) override;

    const std::vector<OpenDialog>& openDialogs() const { return open_; }
    // False when no such dialog is open.
    bool Answer(int id, DialogButton button);
    // Answers the newest open dialog.
    bool AnswerNewest(DialogButton button);
    int dialogsShown() const { return shown_; }

  private:
    std::vector<OpenDialog> open_;
    int nextId_ = 1;
    int shown_ = 0;
};

}  // namespace engine
