// The desktop program's own keys in a real window (Xvfb, keys sent by xdotool): F12 saves a PNG
// in the data directory, the pointer is captured while a level is played and Escape frees it,
// F1 opens the settings screen whose changes are saved.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/windowed_program.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;

TEST(WindowKeysTest, F12SavesAPngEscapeFreesThePointerAndF1ChangesASetting) {
    if (!windowed_program::CanDriveAWindow())
        GTEST_SKIP() << "needs xvfb-run and xdotool (Debian packages xvfb, xdotool)";
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path log = dir.path() / "log";
    // Environment 1, so that the level is played rather than over at once.
    const std::string script =
        "\"$1\" progress set EnvID 1 --data-dir \"$2\" >/dev/null || exit 9\n"
        "\"$1\" --data-dir \"$2\" --width 480 --height 270 --seconds 2.5 --scene ProvingGround &\n"
        "pid=$!\n"
        "wid=$(xdotool search --sync --name '^Scrapline$' | head -n 1)\n"
        "sleep 1\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key F12\n"
        "sleep 0.3\n"
        "xdotool key Escape\n"
        "sleep 0.2\n"
        "xdotool key F1 Down Right F1\n"  // the settings screen: look sensitivity X up a step
        "wait $pid\n";
    ASSERT_EQ(windowed_program::RunScriptUnderXvfb(script, data, log), 0)
        << testing_support::ReadWholeFile(log);
    const std::string out = testing_support::ReadWholeFile(log);

    const std::vector<std::filesystem::path> shots = windowed_program::SavedScreenshots(data);
    ASSERT_EQ(shots.size(), 1u) << out;
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_GT(std::filesystem::file_size(shots[0]), 1000u);
    EXPECT_THAT(out, HasSubstr("Screenshot written to " + shots[0].string()));

    const std::size_t captured = out.find("Pointer captured for play");
    ASSERT_NE(captured, std::string::npos) << out;
    EXPECT_NE(out.find("Pointer released", captured), std::string::npos) << out;
    // The run kept its log and its size for the next one.
    EXPECT_TRUE(std::filesystem::exists(data / "scrapline.log"));
    const std::string settings = testing_support::ReadWholeFile(data / "desktop_settings.cfg");
    EXPECT_THAT(settings, HasSubstr("window_width = 480"));
    EXPECT_THAT(settings, HasSubstr("look_sensitivity_x = 1.1"));
}

}  // namespace
