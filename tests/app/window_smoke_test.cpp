// The windowed program under a virtual X display (Xvfb, Mesa's software OpenGL): it opens its
// window, draws, writes a screenshot of the window's size and quits on its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_fixture.h"
#include "support/program_runner.h"
// stb_image's code is compiled here, once for the test program.
#define STB_IMAGE_IMPLEMENTATION
#include "windowed_program.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using windowed_program::FindOnPath;
using windowed_program::Picture;

class WindowSmokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        xvfbRun_ = FindOnPath("xvfb-run");
        if (xvfbRun_.empty()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    }

    // Runs the program in an 800×450 window under xvfb-run; returns its exit code.
    int RunWindowed(const std::vector<std::string>& extra, const std::filesystem::path& shot,
                    const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> args = {"--data-dir",   (dir_.path() / "data").string(),
                                         "--width",      "800",
                                         "--height",     "450",
                                         "--seconds",    "0.3",
                                         "--screenshot", shot.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        out_ = dir_.path() / "stdout";
        return windowed_program::WaitForExit(
            windowed_program::StartWindowed(xvfbRun_, args, out_, extraEnv));
    }
    std::string output() const { return testing_support::ReadWholeFile(out_); }

    static Picture Load(const std::filesystem::path& png) { return Picture::Load(png); }

    testing_support::TempDir dir_;
    std::string xvfbRun_;
    std::filesystem::path out_;
};

TEST_F(WindowSmokeTest, TheSplashShowsInAWindowAndIsScreenshotted) {
    const std::filesystem::path shot = dir_.path() / "splash.png";
    ASSERT_EQ(RunWindowed({}, shot), 0) << output();
    EXPECT_THAT(output(), HasSubstr("Application Path= "));
    EXPECT_THAT(output(), HasSubstr("Screenshot written to " + shot.string()));
    Picture p = Load(shot);
    ASSERT_EQ(p.width, 800) << "not a PNG, or not of the window's size";
    ASSERT_EQ(p.height, 450);
    // The splash's dark backdrop with the title in the game's orange.
    EXPECT_GT(p.distinctColours(), 2u);
    EXPECT_LT(p.at(5, 5)[0], 30);
    EXPECT_GT(p.CountNear(0xf2, 0x9a, 0x2e, 40), 200u) << "no orange title";
}

TEST_F(WindowSmokeTest, TheRunLogsWhenItsFirstFrameWasShown) {
    const std::filesystem::path shot = dir_.path() / "first.png";
    ASSERT_EQ(RunWindowed({"--seconds", "0"}, shot), 0) << output();
    // How long is for the benchmark to judge; here only that the line is there, and once.
    const std::string log = output();
    EXPECT_THAT(log, ::testing::ContainsRegex("First frame shown after [0-9]+ ms"));
    EXPECT_EQ(log.find("First frame shown after "), log.rfind("First frame shown after "));
    EXPECT_THAT(log, ::testing::ContainsRegex("Scene first drawn after [0-9]+ ms"));
}

// A menu screen, opened as its button would open it, drawn in the small window: each of the
// layout's colours covers a good part of it.
class MenuScreenshotTest : public WindowSmokeTest {
  protected:
    // The screenshot is kept in `shot_` for a closer look.
    void ExpectColours(const char* screen, const char* seconds,
                       const std::vector<std::array<int, 3>>& colours) {
        ASSERT_EQ(testing_support::RunScrapline({"progress", "set", "EnvID", "1", "--data-dir",
                                                 (dir_.path() / "data").string()},
                                                dir_.path())
                      .code,
                  0);
        const std::filesystem::path shot = dir_.path() / (std::string(screen) + ".png");
        ASSERT_EQ(RunWindowed({"--scene", "MainMenu", "--seconds", seconds}, shot,
                              {std::string("SCRAPLINE_START_SCREEN=") + screen}),
                  0)
            << output();
        shot_ = Load(shot);
        const Picture& p = shot_;
        ASSERT_EQ(p.width, 800);
        EXPECT_GT(p.distinctColours(), 20u);
        for (const auto& rgb : colours) {
            EXPECT_GT(p.CountNear(rgb[0], rgb[1], rgb[2], 6), 800u)
                << "colour " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        }
    }
    Picture shot_;
};

// Backdrop, title orange, the blue of the menu buttons, the red of EXIT, and the olive uniform
// of the soldier idling beside the buttons.
TEST_F(MenuScreenshotTest, TheMainMenuIsLaidOut) {
    ExpectColours("MainMenu", "0.3",
                  {{0x10, 0x16, 0x1e},
                   {0xf2, 0x9a, 0x2e},
                   {0x24, 0x40, 0x5e},
                   {0x8f, 0x2f, 0x2f},
                   {0x2a, 0x33, 0x2a}});
}

// After the switch's cover: the centred, unlocked level white, the locked ones grey.
TEST_F(MenuScreenshotTest, TheLevelScreenShowsTheLevelsOnItsCarousel) {
    ExpectColours("LevelSelection", "1.5",
                  {{0x10, 0x16, 0x1e}, {0xff, 0xff, 0xff}, {0x80, 0x80, 0x80}});
}

// Backdrop, the slot plates, the green of the buy buttons; and in the first slot the shotgun's
// picture: its warm tint in many shades, the plate showing through around it.
TEST_F(MenuScreenshotTest, TheShopShowsItsSlotsAndTheirWeapons) {
    ExpectColours("WeaponSelection", "0.4",
                  {{0x0e, 0x14, 0x1b}, {0x1d, 0x27, 0x33}, {0x2f, 0x8f, 0x4e}});
    ASSERT_EQ(shot_.height, 450);
    // ShotGun1Art: canvas x 340 to 600, y 238 to 368, at 800 / 1280 of the size, y down.
    const int x0 = 213, x1 = 375, y0 = 220, y1 = 301;
    std::size_t plate = 0, weapon = 0;
    std::set<int> shades;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = shot_.at(x, y);
            if (std::abs(c[0] - 0x1d) <= 4 && std::abs(c[1] - 0x27) <= 4 &&
                std::abs(c[2] - 0x33) <= 4) {
                ++plate;
            } else if (c[0] > c[2] + 20 && c[0] > 60) {
                ++weapon;
                shades.insert(c[0] << 16 | c[1] << 8 | c[2]);
            }
        }
    }
    const std::size_t area = static_cast<std::size_t>((x1 - x0) * (y1 - y0));
    EXPECT_GT(weapon, area / 8) << "no weapon in the slot";
    EXPECT_GT(plate, area / 4) << "a plain block, not a picture";
    EXPECT_GT(shades.size(), 30u) << "no light and shade";
    EXPECT_THAT(output(), Not(HasSubstr("sprite"))) << "every sprite found";
}

TEST_F(WindowSmokeTest, ALevelDrawsSkyAboveFloorAndItsHud) {
    const std::filesystem::path shot = dir_.path() / "level.png";
    ASSERT_EQ(RunWindowed({"--scene", "ProvingGround"}, shot), 0) << output();
    Picture p = Load(shot);
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 450);
    EXPECT_GT(p.distinctColours(), 20u);
    // Left edge, clear of the HUD and the banners: the sky is bluer than the floor below it.
    const unsigned char* sky = p.at(4, 120);
    const unsigned char* floor = p.at(4, 440);
    EXPECT_GT(sky[2], sky[0] + 40) << "sky";
    EXPECT_LT(floor[2], floor[0] + 40) << "floor";
}

// The phone's HUD in the window: the red fire buttons, the stick's base, the dark plates of the
// other buttons. On a desktop that has seen no touch they stay hidden.
TEST_F(WindowSmokeTest, TheTouchHudShowsOnATouchScreenAndHidesOnADesktop) {
    for (const char* field : {"EnvID", "isTutorialWatched"}) {
        ASSERT_EQ(testing_support::RunScrapline({"progress", "set", field, "1", "--data-dir",
                                                 (dir_.path() / "data").string()},
                                                dir_.path())
                      .code,
                  0)
            << field;
    }
    const std::filesystem::path touch = dir_.path() / "touch.png";
    ASSERT_EQ(RunWindowed({"--scene", "ProvingGround"}, touch, {"SCRAPLINE_TOUCH=1"}), 0)
        << output();
    Picture p = Load(touch);
    ASSERT_EQ(p.width, 800);
    EXPECT_GT(p.distinctColours(), 20u);
    // Both fire buttons, less their labels: well over a few thousand pixels at this size.
    EXPECT_GT(p.CountNear(0xc8, 0x32, 0x1e, 6), 6000u) << "no fire buttons";
    // The right fire button sits in the bottom-right corner (y grows down the picture).
    const unsigned char* fire = p.at(800 - 40, 450 - 100);
    EXPECT_NEAR(fire[0], 0xc8, 6);
    EXPECT_NEAR(fire[1], 0x32, 6);

    const std::filesystem::path desk = dir_.path() / "desktop.png";
    ASSERT_EQ(RunWindowed({"--scene", "ProvingGround"}, desk), 0) << output();
    EXPECT_LT(Load(desk).CountNear(0xc8, 0x32, 0x1e, 6), 200u) << "touch controls on a desktop";
}

TEST_F(WindowSmokeTest, TheProvingGroundAtItsStartShowsSkyTexturedFloorAndLightAndShade) {
    const std::filesystem::path shot = dir_.path() / "proving_ground.png";
    ASSERT_EQ(RunWindowed({"--scene", "ProvingGround"}, shot), 0) << output();
    Picture p = Load(shot);
    ASSERT_EQ(p.width, 800);
    // The sky: blue overhead, paler towards the horizon, which the far haze shares.
    const unsigned char* high = p.at(250, 10);
    const unsigned char* low = p.at(250, 150);
    EXPECT_GT(high[2], high[0] + 80) << "sky overhead";
    EXPECT_GT(low[0], high[0]) << "the sky pales towards the horizon";
    // The floor's grey-green, in light and dark checker tiles with grout between: many shades
    // of it, not one flat colour.
    std::set<int> floorShades;
    std::size_t floorPixels = 0;
    for (int y = 300; y < 450; ++y) {
        for (int x = 0; x < 500; ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[1] > c[0] && c[1] > c[2] && c[1] < c[0] + 20 && c[1] > 40) {
                ++floorPixels;
                floorShades.insert(c[1]);
            }
        }
    }
    EXPECT_GT(floorPixels, 40000u) << "the floor's colour";
    EXPECT_GT(floorShades.size(), 30u) << "a textured floor";
    // The east wall's inner face turns away from the sun; the far wall faces it. The same
    // concrete, one in shade and one in light.
    const auto brightness = [&](int x, int y) {
        const unsigned char* c = p.at(x, y);
        return c[0] + c[1] + c[2];
    };
    EXPECT_LT(brightness(760, 225) * 10, brightness(350, 225) * 7) << "shade and light";
}

}  // namespace
