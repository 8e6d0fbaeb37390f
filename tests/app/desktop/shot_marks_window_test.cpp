// Shots leave marks a player can see: in a real window (Xvfb, the mouse driven by xdotool) the
// player looks down at the proving ground's floor and fires; the holes show as dark spots round
// the crosshair, where a picture taken just before had none. The held gun shows in both.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windowed_program.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using windowed_program::Picture;

// Nearly black pixels in a box round the picture's middle (clear of the gun, bottom right).
std::size_t DarkAroundTheMiddle(const Picture& p) {
    std::size_t dark = 0;
    for (int y = p.height / 3; y < p.height * 2 / 3; ++y) {
        for (int x = p.width * 3 / 8; x < p.width * 3 / 5; ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[0] < 30 && c[1] < 30 && c[2] < 30) ++dark;
        }
    }
    return dark;
}

// Pixels of the gun's dark metal in the bottom-right corner, where the held weapon is drawn.
std::size_t GunInTheCorner(const Picture& p) {
    std::size_t gun = 0;
    for (int y = p.height * 2 / 3; y < p.height; ++y) {
        for (int x = p.width * 5 / 8; x < p.width; ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[0] < 60 && c[1] < 60 && c[2] < 70) ++gun;
        }
    }
    return gun;
}

TEST(ShotMarksWindowTest, ShotsAtTheFloorLeaveDarkHolesRoundTheCrosshair) {
    if (!windowed_program::CanDriveAWindow())
        GTEST_SKIP() << "needs xvfb-run and xdotool (Debian packages xvfb, xdotool)";
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path log = dir.path() / "log";
    const std::filesystem::path run = dir.path() / "run.log";
    // Each step waits for the program rather than for the clock, so a slow machine (a sanitizer
    // build, a busy one) only takes longer. Environment 1, so that the level is played; the
    // tutorial's pointers are out of the way. Two F12 pictures: before the shots and after.
    const std::string script =
        "run=\"" + run.string() +
        "\"\n"
        "\"$1\" progress set EnvID 1 --data-dir \"$2\" >/dev/null || exit 9\n"
        "\"$1\" progress set isTutorialWatched 1 --data-dir \"$2\" >/dev/null || exit 9\n"
        "\"$1\" --data-dir \"$2\" --width 800 --height 450 --seconds 40 --scene ProvingGround "
        ">\"$run\" 2>&1 &\n"
        "pid=$!\n"
        "waitfor() { n=0; until [ \"$(grep -c \"$1\" \"$run\")\" -ge \"$2\" ]; do\n"
        "  n=$((n+1)); [ $n -gt 300 ] && { kill $pid; cat \"$run\"; exit 8; }; sleep 0.1; done; }\n"
        "waitfor 'First frame shown' 1\n"
        "wid=$(xdotool search --sync --name '^Scrapline$' | head -n 1)\n"
        "sleep 0.5\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool mousemove --window \"$wid\" 400 225 click 1\n"
        "waitfor 'Pointer captured for play' 1\n"
        // Look well down at the floor a couple of metres ahead.
        "for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- 0 25; sleep 0.02; done\n"
        "sleep 0.3\n"
        "xdotool key F12\n"
        "waitfor 'Screenshot written' 1\n"
        "xdotool click --repeat 3 --delay 350 1\n"
        "sleep 0.5\n"
        "xdotool key F12\n"
        "waitfor 'Screenshot written' 2\n"
        "kill $pid; wait $pid\n"
        "cat \"$run\"\n";
    ASSERT_EQ(windowed_program::RunScriptUnderXvfb(script, data, log), 0)
        << testing_support::ReadWholeFile(log);
    const std::string out = testing_support::ReadWholeFile(log);

    const std::vector<std::filesystem::path> shots = windowed_program::SavedScreenshots(data);
    ASSERT_EQ(shots.size(), 2u) << out;
    const Picture before = Picture::Load(shots[0]);
    const Picture marked = Picture::Load(shots[1]);
    ASSERT_EQ(before.width, 800) << out;
    ASSERT_EQ(marked.width, 800) << out;
    EXPECT_LT(DarkAroundTheMiddle(before), 50u) << "the floor had no holes yet";
    EXPECT_GT(DarkAroundTheMiddle(marked), 150u) << "no holes round the crosshair";
    EXPECT_GT(GunInTheCorner(marked), 2000u) << "the held gun is drawn";
}

}  // namespace
