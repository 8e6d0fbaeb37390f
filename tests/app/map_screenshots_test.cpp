// Each level map drawn from its first start marker in a small window under Xvfb: the picture is
// not blank, shows the map's own sky and ground colours, and no two maps look the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/program_runner.h"
#include "windowed_program.h"

namespace {

using windowed_program::Picture;
using Colour = std::array<float, 3>;  // 0 to 1, as in the map files

struct MapLook {
    const char* scene;
    Colour skyTop, skyHorizon;  // "sky" of the map file
    Colour ground;              // the material of its "Ground"
};

// Pixels whose every channel lies between the two colours, give or take `slack` (0 to 255).
std::size_t CountBetween(const Picture& p, const Colour& a, const Colour& b, int slack) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        bool inside = true;
        for (std::size_t c = 0; c < 3 && inside; ++c) {
            const int lo = static_cast<int>(std::min(a[c], b[c]) * 255) - slack;
            const int hi = static_cast<int>(std::max(a[c], b[c]) * 255) + slack;
            inside = p.rgb[i + c] >= lo && p.rgb[i + c] <= hi;
        }
        if (inside) ++count;
    }
    return count;
}

std::string Describe(const Picture& p, int x, int y) {
    const unsigned char* c = p.at(x, y);
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

TEST(MapScreenshotTest, EachMapShowsItsSkyAndGroundFromItsStart) {
    const std::string xvfbRun = windowed_program::FindOnPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    const std::vector<MapLook> maps = {
        {"MyGameScene", {0.42f, 0.47f, 0.55f}, {0.72f, 0.7f, 0.66f}, {0.36f, 0.31f, 0.24f}},
        {"DesertOutpost", {0.28f, 0.52f, 0.86f}, {0.93f, 0.82f, 0.64f}, {0.66f, 0.55f, 0.38f}},
        {"SnowBase", {0.58f, 0.66f, 0.76f}, {0.86f, 0.89f, 0.93f}, {0.9f, 0.92f, 0.95f}},
        {"NightCity", {0.02f, 0.03f, 0.08f}, {0.1f, 0.09f, 0.16f}, {0.16f, 0.16f, 0.18f}},
    };
    testing_support::TempDir dir;
    // All four at once: each draws for a second of play.
    std::vector<pid_t> runs;
    for (const MapLook& map : maps) {
        const std::filesystem::path own = dir.path() / map.scene;
        runs.push_back(windowed_program::StartWindowed(
            xvfbRun,
            {"--data-dir", (own / "data").string(), "--width", "320", "--height", "180",
             "--seconds", "1", "--scene", map.scene, "--screenshot", (own.string() + ".png")},
            own.string() + ".log"));
    }
    std::vector<Picture> pictures;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const std::string own = (dir.path() / maps[i].scene).string();
        EXPECT_EQ(windowed_program::WaitForExit(runs[i]), 0)
            << testing_support::ReadWholeFile(own + ".log");
        pictures.push_back(Picture::Load(own + ".png"));
    }
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const MapLook& map = maps[i];
        const Picture& p = pictures[i];
        SCOPED_TRACE(map.scene);
        ASSERT_EQ(p.width, 320);
        ASSERT_EQ(p.height, 180);
        const std::size_t area = p.rgb.size() / 3;
        EXPECT_GT(p.distinctColours(), 30u) << "a blank picture";
        EXPECT_GT(CountBetween(p, map.skyTop, map.skyHorizon, 10), area / 20)
            << "little of the sky; top centre " << Describe(p, 160, 1);
        Colour dim = map.ground, lit = map.ground;
        for (float& c : dim) c *= 0.5f;
        for (float& c : lit) c = std::min(1.0f, c * 1.3f);
        EXPECT_GT(CountBetween(p, dim, lit, 8), area / 20)
            << "little of the ground; bottom left " << Describe(p, 30, 170);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            EXPECT_NE(pictures[i].rgb, pictures[j].rgb)
                << maps[i].scene << " and " << maps[j].scene;
        }
    }
}

}  // namespace
