/*
 * Opens dialogs through the local plugin and answers them in code, checking the callback, the list
 * of open dialogs and the addresses handed to the application. Answers take effect inside the
 * call, so no frames are stepped.
 */
#include "engine/services/dialog.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/application.h"
#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

using engine::DialogButton;

class DialogTest : public testing_support::EngineTest {
  protected:
    engine::LocalDialogPlugin& dialogs() { return engine::Services().localDialogs(); }
    // The callback keeps a reference to answer, so that variable must live until the dialog is
    // answered. It stays empty until then, which tells an unanswered dialog from a No.
    int Show(const char* url, std::optional<DialogButton>& answer) {
        return dialogs().Show({"Install", "Get the app?", "Sure", "Later", url},
                              [&answer](DialogButton b) { answer = b; });
    }
};

TEST_F(DialogTest, AnsweringYesOpensTheAddressAndTellsTheCaller) {
    std::optional<DialogButton> answer;
    int id = Show("https://example.com/app", answer);
    ASSERT_EQ(dialogs().openDialogs().size(), 1u);
    EXPECT_EQ(dialogs().openDialogs()[0].request.yesButton, "Sure");
    // Compares against the count taken beforehand, so addresses opened earlier in the same run do
    // not matter.
    auto before = engine::Application::OpenedUrls().size();
    EXPECT_TRUE(dialogs().Answer(id, DialogButton::Yes));
    EXPECT_EQ(answer, DialogButton::Yes);
    ASSERT_EQ(engine::Application::OpenedUrls().size(), before + 1);
    EXPECT_EQ(engine::Application::OpenedUrls().back(), "https://example.com/app");
    EXPECT_TRUE(dialogs().openDialogs().empty());
    // An answered dialog is gone, so its id is refused the second time and the address is not
    // opened again.
    EXPECT_FALSE(dialogs().Answer(id, DialogButton::Yes));
}

TEST_F(DialogTest, NoOrAnAddressThatIsNotAWebOrStorePageOpensNothing) {
    auto before = engine::Application::OpenedUrls().size();
    std::optional<DialogButton> first, second;
    Show("https://example.com/app", first);
    EXPECT_TRUE(dialogs().AnswerNewest(DialogButton::No));
    // A file address is not a web or store page: the Yes still reaches the caller, but nothing is
    // opened.
    Show("file:///etc/passwd", second);
    EXPECT_TRUE(dialogs().AnswerNewest(DialogButton::Yes));
    EXPECT_EQ(first, DialogButton::No);
    EXPECT_EQ(second, DialogButton::Yes);
    EXPECT_EQ(engine::Application::OpenedUrls().size(), before);
    // Both dialogs are answered by now, so there is no newest one and the call reports false.
    EXPECT_FALSE(dialogs().AnswerNewest(DialogButton::Yes));
}

}  // namespace
