// The picture's arithmetic and data: fog, the shadow box, view culling, the surface patterns
// and texture files, and the frame-time read-out.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/frame_time_overlay.h"
#include "app/desktop/lighting_math.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/surface_textures.h"
#include "app/desktop/view_math.h"
#include "support/engine_fixture.h"

using namespace engine;
using app::SurfacePattern;

namespace {

// Compares each component within 1e-4, so rounding from quaternion rotation does not fail a
// correct result. The checks are EXPECT, not ASSERT, so one run reports each component that is
// off.
void ExpectNearVector(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Fog, NoneBeforeStartAllFromEndLinearBetweenAndOffWhenTheRangeIsEmpty) {
    struct Case {
        float distance, start, end, expected;
    };
    // Halfway rows show the slope: 90 in 30..150 is (90 - 30) / 120 = 0.5. The ranges 50..50 and
    // 80..20 are empty or reversed and must give 0 even though 100 lies past both ends, so the
    // range has to be tested before dividing by its length. The row at -10 shows the clamp below
    // zero.
    const Case cases[] = {
        {0, 30, 150, 0},    {30, 30, 150, 0}, {90, 30, 150, 0.5f}, {150, 30, 150, 1},
        {5000, 30, 150, 1}, {100, 50, 50, 0}, {100, 80, 20, 0},    {-10, 0, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(app::FogFactor(c.distance, c.start, c.end), c.expected)
            << c.distance << " in " << c.start << ".." << c.end;
    }
}

// Where a world point lands in the shadow box's clip space.
Vector3 InBox(const app::ShadowBox& box, Vector3 p) {
    return box.viewProjection.TransformPoint(p);
}

bool Inside(Vector3 clip) {
    return std::fabs(clip.x) <= 1 && std::fabs(clip.y) <= 1 && std::fabs(clip.z) <= 1;
}

TEST(ShadowBox, CoversTheGroundAroundAndAheadOfTheCameraForAnySunAndView) {
    // The straight-down sun is parallel to world up, where a cross product of the two has zero
    // length, and the 89.9 degree one sits just beside that case. The box's sideways axes must
    // stay usable for both.
    const Vector3 suns[] = {Quaternion::Euler(50, -30, 0) * Vector3::forward(),
                            Quaternion::Euler(89.9f, 0, 0) * Vector3::forward(), Vector3::down(),
                            Quaternion::Euler(15, 120, 0) * Vector3::forward()};
    // The second view is not of unit length, and the last has no horizontal part, so flattening it
    // onto the ground leaves nothing to normalise. The fit has to cope with both.
    const Vector3 views[] = {Vector3::forward(), Vector3{1, -0.9f, 0}, Vector3::down()};
    for (const Vector3& sun : suns) {
        for (const Vector3& view : views) {
            // The eye height of 1.7 matches the -1.7 in the offsets below, which puts those points
            // on the ground at y = 0. Their 14 m reach stays just under half of the radius of 30.
            const Vector3 camera{12, 1.7f, -40};
            const app::ShadowBox box = app::FitShadowBox(camera, view, sun, 30, 1024);
            EXPECT_TRUE(Inside(InBox(box, camera))) << "the camera itself";
            // Ground around the camera within half the radius, and a roof 10 m up.
            for (Vector3 offset : {Vector3{14, -1.7f, 0}, Vector3{-14, -1.7f, 0},
                                   Vector3{0, -1.7f, 14}, Vector3{0, 10, 0}}) {
                EXPECT_TRUE(Inside(InBox(box, camera + offset)))
                    << offset.x << "," << offset.y << "," << offset.z;
            }
            // Far away is not covered: the map's texels stay near the player.
            EXPECT_FALSE(Inside(InBox(box, camera + Vector3{200, 0, 0})));
        }
    }
}

TEST(ShadowBox, ASunFurtherAlongItsRayIsDeeperAndTheCentreMovesInWholeTexels) {
    const Vector3 sun = Quaternion::Euler(50, -30, 0) * Vector3::forward();
    const app::ShadowBox box = app::FitShadowBox({0, 2, 0}, Vector3::forward(), sun, 32, 1024);
    // Depth grows along the light: the point nearer the sun has the smaller depth.
    EXPECT_LT(InBox(box, Vector3{0, 0, 0} - sun * 5).z, InBox(box, Vector3{0, 0, 0} + sun * 5).z);
    // A camera moved by a quarter texel across the light keeps the same box.
    const float texel = 2 * 32.0f / 1024;
    // Moving at right angles to the sun changes the box's sideways position but not its depth. The
    // cross product is usable because this sun is not vertical.
    const Vector3 across = Vector3::Cross(sun, Vector3::up()).normalized();
    const app::ShadowBox moved = app::FitShadowBox(Vector3{0, 2, 0} + across * (texel * 0.25f),
                                                   Vector3::forward(), sun, 32, 1024);
    // One fixed world point is seen through both boxes, so any difference between a and b comes
    // from the box having moved.
    const Vector3 a = InBox(box, {3, 0, 3}), b = InBox(moved, {3, 0, 3});
    // Clip space is 2 units wide and the map has 1024 texels across it, hence 2 / 1024 per texel.
    const float step = 2.0f / 1024;  // one texel in clip units
    // Only x and y are compared, since depth does not choose a texel.
    for (float d : {a.x - b.x, a.y - b.y}) {
        const float texels = d / step;
        // A shift of zero passes, and so does a whole texel, because even a quarter-texel move can
        // carry the centre over a rounding boundary. A fraction would make shadow edges crawl as
        // the camera moves.
        EXPECT_NEAR(texels, std::round(texels), 1e-2f) << "moved by part of a texel";
    }
}

TEST(ShadowBox, ACoarseSnapHoldsTheBoxStillOverSmallMovesAndStepsInWholeSnaps) {
    const Vector3 sun = Quaternion::Euler(50, -30, 0) * Vector3::forward();
    const Vector3 across = Vector3::Cross(sun, Vector3::up()).normalized();
    const float snap = 32 * 2 * 32.0f / 1024;  // 32 texels: 2 m
    const app::ShadowBox box = app::FitShadowBox({0, 2, 0}, Vector3::forward(), sun, 32, 1024, 32);
    int moves = 0;
    // The twenty positions run from 0.25 m to 5 m from the start, more than two snaps of 2 m, so
    // the box has to step somewhere on the way.
    for (int step = 1; step <= 20; ++step) {
        const app::ShadowBox moved =
            app::FitShadowBox(Vector3{0, 2, 0} + across * (0.25f * static_cast<float>(step)),
                              Vector3::forward(), sun, 32, 1024, 32);
        // The shift is measured as one length, which suits a box stepping along a single snap
        // axis. One snap on both axes at once would measure about 1.41 and not pass as a whole
        // number.
        const float shift = (moved.centre - box.centre).magnitude() / snap;
        EXPECT_NEAR(shift, std::round(shift), 1e-2f) << "moved by part of a snap";
        // Each position is compared with the first box, not with the one before it, so this counts
        // positions whose box differs from the start rather than the number of jumps.
        moves += (moved.centre - box.centre).magnitude() > 1e-3f;
    }
    EXPECT_GT(moves, 0);
    EXPECT_LT(moves, 20);  // most quarter-metre moves keep the box where it was
}

TEST(ShadowRedraw, DrawsWhenWhatItShowsChangedButNotTwoFramesRunning) {
    struct Step {
        std::uint64_t signature;
        bool forget;
        bool drawn;
    };
    // The fourth and fifth rows carry the rule. Signature 9 differs from the drawn 8, but the
    // frame before drew, so it waits; one frame later 9 is still not what was drawn, so it draws.
    // The class must therefore compare with the signature last drawn, not the one last seen. In
    // the final row the signature is unchanged and only Forget causes the draw.
    const Step steps[] = {
        {7, false, true},                    // the first frame always draws
        {7, false, false},                   // nothing changed
        {8, false, true},                    // a caster moved
        {9, false, false},                   // moved again at once: waits a frame
        {9, false, true},                    // and catches up
        {9, false, false}, {9, true, true},  // the map was lost with its sun
    };
    // One object lives through the whole table, so each row depends on those before it and the
    // rows cannot be reordered.
    app::ShadowRedraw redraw;
    int frame = 0;
    for (const Step& s : steps) {
        // Forget comes before Due in the same frame, so the lost map is redrawn at once and not a
        // frame later.
        if (s.forget) redraw.Forget();
        EXPECT_EQ(redraw.Due(s.signature), s.drawn) << "frame " << frame;
        ++frame;
    }
}

TEST(ViewCulling, KeepsBoxesInOrAcrossTheViewAndDropsThoseBehindOrBeyond) {
    // The view matrix stands on the right, so it is applied first: world to camera, then camera to
    // clip space. With no rotation the camera looks along +Z, which is why the boxes ahead have
    // positive z.
    const app::Mat4 vp = app::PerspectiveMatrix(60, 16.0f / 9, 0.3f, 100) *
                         app::ViewMatrix({0, 0, 0}, Quaternion::identity());
    struct Case {
        const char* what;
        Vector3 min, max;
        bool visible;
    };
    // The wall is the hard case. At 20 m the view reaches only about 20 m to each side, so corners
    // at 100 m are all outside although the middle fills the picture. A box may be dropped only
    // when it lies wholly beyond one plane, not merely because no corner is inside. The box around
    // the camera needs the same care, with corners both in front and behind.
    const Case cases[] = {
        {"ahead", {-1, -1, 9}, {1, 1, 11}, true},
        {"around the camera", {-5, -5, -5}, {5, 5, 5}, true},
        {"a wall crossing the view", {-100, -1, 20}, {100, 1, 21}, true},
        {"behind", {-1, -1, -11}, {1, 1, -9}, false},
        {"far left", {-60, -1, 9}, {-50, 1, 11}, false},
        {"beyond the far plane", {-1, -1, 150}, {1, 1, 160}, false},
        {"high above", {-1, 50, 9}, {1, 52, 11}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(app::BoxInView(vp, c.min, c.max), c.visible) << c.what;
}

TEST(ShadowBoxReach, SpheresAcrossTheLightFromTheBoxAreSurelyOutsideAndTheRestMayMeetIt) {
    // Sun straight down: the box is a 64 m square around its centre seen from above.
    const Vector3 down{0, -1, 0};
    const app::ShadowBox box = app::FitShadowBox({0, 2, 0}, {0, 0, 1}, down, 32, 1024);
    struct Case {
        const char* what;
        Vector3 offset;  // from the box's centre
        float radius;
        bool meets;
    };
    // Height along the light does not count, as a caster 80 m up can still throw its shadow into
    // the box. The corner case is about 43.8 m from the middle, so a circle of radius 32 would
    // lose it. The big floor comes to 90 - 50 = 40 m, past the 32 m half-width but within the 45.3
    // m to a corner, and is still kept: the answer may err towards drawing, never towards dropping
    // a caster.
    const Case cases[] = {
        {"at the middle", {0, 0, 0}, 1, true},
        {"high above the middle, along the light", {0, 80, 0}, 1, true},
        {"at a corner of the square", {31, 0, 31}, 1, true},
        {"far off to the side", {120, 0, 0}, 5, false},
        {"a big floor reaching in", {90, 0, 0}, 50, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::SphereMayMeetShadowBox(box, down, box.centre + c.offset, c.radius), c.meets)
            << c.what;
}

TEST(SpotCulling, ASpotReachesSpheresInItsConeAndRangeOnly) {
    // A 30° spot 12 m up, shining straight down with a 30 m range.
    const Vector3 apex{0, 12, 0}, down{0, -1, 0};
    // The culling takes the cosine of the half angle, so the 30 degree spot passes cos 15. The
    // full angle would describe a cone twice as wide.
    const float halfCos = std::cos(15 * Mathf::Deg2Rad);
    struct Case {
        const char* what;
        Vector3 centre;
        float radius;
        bool reached;
    };
    // On the ground, 12 m below the lamp, the cone is 12 * tan 15 = 3.2 m in radius. A centre at 8
    // m is about 4.6 m from the cone's side, so radius 1 misses and radius 5 reaches in. For the
    // range, y = -18.5 is 30.5 m down and radius 1 brings it back to 29.5, within 30, while y =
    // -25 still starts 36 m away.
    const Case cases[] = {
        {"on the axis below", {0, 0, 0}, 0.5f, true},
        {"a floor under the whole street", {0, -0.5f, 0}, 75, true},
        {"just inside the cone's edge", {3, 0, 0}, 0.5f, true},
        {"beside the cone", {8, 0, 0}, 1, false},
        {"large enough to reach into the cone", {8, 0, 0}, 5, true},
        {"above the lamp", {0, 15, 0}, 1, false},
        {"beyond the range", {0, -25, 0}, 1, false},
        {"touching the range", {0, -18.5f, 0}, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ConeMayReachSphere(apex, down, 30, halfCos, c.centre, c.radius), c.reached)
            << c.what;
}

TEST(WorldCanvas, CanvasPointsLieInTheCanvasObjectsPlaneAroundItsMiddle) {
    // Canvas points count from the bottom-left corner, so half of this size, 640 by 360, is the
    // middle that must land on the object.
    const Vector2 size{1280, 720};
    const Vector3 at{5, 2, 10};
    const Vector3 scale{0.01f, 0.01f, 0.01f};
    // Unturned: the middle at the object, the top-right corner 6.4 m right and 3.6 m up.
    ExpectNearVector(app::WorldCanvasPoint(at, Quaternion::identity(), scale, {640, 360}, size),
                     at);
    // The offset is taken from the middle and then scaled: (1280 - 640) * 0.01 = 6.4 and (720 -
    // 360) * 0.01 = 3.6. No z appears because the canvas is flat in its object's plane.
    ExpectNearVector(app::WorldCanvasPoint(at, Quaternion::identity(), scale, {1280, 720}, size),
                     at + Vector3{6.4f, 3.6f, 0});
    // Turned right by 90°: the canvas's right runs along world −Z.
    ExpectNearVector(
        app::WorldCanvasPoint(at, Quaternion::Euler(0, 90, 0), scale, {1280, 360}, size),
        at + Vector3{0, 0, -6.4f});
}

TEST(SurfacePatterns, NamesPickThePatternMaterialFirstThenTheObject) {
    struct Case {
        const char* material;
        const char* object;
        SurfacePattern expected;
    };
    // Steel with a capital shows that case does not matter. The default material says nothing
    // about the surface, so the same name gives Checker, Concrete or Wood depending on the object,
    // and neither the instance suffix nor the digits after an object's name get in the way. When
    // neither name matches, the result is Plain.
    const Case cases[] = {
        {"brick", "Building0", SurfacePattern::Brick},
        {"glass_front", "Building2", SurfacePattern::Plain},
        {"planks", "WatchTower", SurfacePattern::Wood},
        {"Steel", "Crane", SurfacePattern::Metal},
        {"sand", "Ground", SurfacePattern::Grit},
        {"adobe", "House0", SurfacePattern::Concrete},
        {"Default-Material (Instance)", "Floor", SurfacePattern::Checker},
        {"Default-Material (Instance)", "Wall3", SurfacePattern::Concrete},
        {"Default-Material (Instance)", "Crate2", SurfacePattern::Wood},
        {"Default-Material", "Head", SurfacePattern::Plain},
        {"", "", SurfacePattern::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::PatternFor(c.material, c.object), c.expected)
            << c.material << " on " << c.object;
    }
}

TEST(SurfacePatterns, EachIsStableTilingDetailAroundTheMaterialsOwnColour) {
    // Walking the values by number needs the enum to run from 0 without gaps and the count to be
    // kept in step with it; a new pattern is then tested with no change here.
    for (int i = 0; i < app::kSurfacePatternCount; ++i) {
        const auto pattern = static_cast<SurfacePattern>(i);
        const app::TextureImage image = app::GeneratePattern(pattern, 64);
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.rgba.size(), 64u * 64u * 4u);
        // A second call must give identical bytes, so any noise in a pattern has to come from a
        // fixed seed and not from time or shared random state.
        EXPECT_EQ(image.rgba, app::GeneratePattern(pattern, 64).rgba) << "the same every time";
        // Dark enough not to wash colours out, light enough that the gain of 1.2 brings them back.
        EXPECT_GT(image.MeanBrightness(), 140) << i;
        EXPECT_LT(image.MeanBrightness(), 240) << i;
        // Byte 3 is the alpha of the first texel; detail textures are expected to be opaque.
        EXPECT_EQ(image.rgba[3], 255);
        EXPECT_GT(app::PatternTileMetres(pattern), 0);
    }
    // Brick has mortar: many texels much darker than the bricks; a plain surface has none.
    auto darkShare = [](const app::TextureImage& image) {
        std::size_t dark = 0;
        // Steps four bytes at a time and reads only red as the measure of brightness, so the share
        // is taken over texels, not bytes.
        for (std::size_t p = 0; p < image.rgba.size(); p += 4) dark += image.rgba[p] < 140;
        return static_cast<float>(dark) / static_cast<float>(image.rgba.size() / 4);
    };
    EXPECT_GT(darkShare(app::GeneratePattern(SurfacePattern::Brick, 128)), 0.1f);
    // An exact comparison works here because zero dark texels divided by any count is exactly 0.
    EXPECT_EQ(darkShare(app::GeneratePattern(SurfacePattern::Plain, 128)), 0.0f);
    // Checker tiles alternate: the two diagonal quarters differ in brightness.
    const app::TextureImage checker = app::GeneratePattern(SurfacePattern::Checker, 64);
    // Texels are stored row by row, 64 to a row and four bytes each, so the 64 must match the size
    // generated above. Using at() turns a wrong index into an exception instead of a stray read.
    auto texel = [&](int x, int y) {
        return checker.rgba.at(static_cast<std::size_t>(y * 64 + x) * 4);
    };
    // The samples are the middles of two neighbouring quarters in one row. The bytes widen to int
    // before subtracting, so the order of light and dark does not matter.
    EXPECT_GT(std::abs(texel(16, 16) - texel(48, 16)), 40);
}

TEST(TextureFiles, ImagesLoadByNameInsideTheirFolderOnly) {
    testing_support::TempDir dir;
    // A 2 × 2 image: red, green on the bottom row as written (top-down in the file).
    const std::vector<unsigned char> bottomUp = {255, 0, 0,   255, 0,   255, 0,   255,
                                                 0,   0, 255, 255, 255, 255, 255, 255};
    std::string error;
    // ASSERT stops the test here, since the loading below would only fail for want of the file.
    ASSERT_TRUE(app::WritePng((dir.path() / "sign.png").string(), 2, 2, bottomUp, error)) << error;

    const auto file = app::TextureFile(dir.path(), "sign.png");
    ASSERT_EQ(file, dir.path() / "sign.png");
    app::TextureImage image;
    ASSERT_TRUE(app::LoadTextureImage(file, image, error)) << error;
    EXPECT_EQ(image.width, 2);
    // PNG keeps its top row first, so the rows are turned over both on writing and on reading. If
    // just one side did it, the blue and white row would come back below the red and green one.
    EXPECT_EQ(image.rgba, bottomUp) << "rows come back bottom to top, as GL takes them";

    // A failed load must name the file in its message, since that is what tells the user which
    // picture to look for.
    EXPECT_FALSE(app::LoadTextureImage(dir.path() / "missing.png", image, error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    std::filesystem::create_directories(dir.path() / "bad");
    {
        std::FILE* f = std::fopen((dir.path() / "bad" / "junk.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not an image at all", f);
        // Closing before the load flushes the buffered text, so the loader meets real junk and not
        // an empty file.
        std::fclose(f);
    }
    EXPECT_FALSE(app::LoadTextureImage(dir.path() / "bad" / "junk.png", image, error));

    // Subfolders are allowed, and no such file was created here: the call only works out the path
    // and leaves finding the file to the loader.
    EXPECT_EQ(app::TextureFile(dir.path(), "walls/brick.png"), dir.path() / "walls" / "brick.png");
    // An empty path is the refusal. The third name starts inside a subfolder and climbs out later,
    // so looking only at the start of the name would let it through; the whole path has to be
    // resolved first.
    for (const char* escaping : {"", "../secret.png", "walls/../../x.png", "/etc/passwd"}) {
        EXPECT_TRUE(app::TextureFile(dir.path(), escaping).empty()) << escaping;
    }
}

TEST(FrameTimeOverlay, AveragesTheLastFramesAndSaysSoInMillisecondsAndFps) {
    app::FrameTimeOverlay overlay;
    EXPECT_FALSE(overlay.visible);
    // With no frames yet there is no mean to divide by, so dashes stand in for the numbers.
    EXPECT_EQ(overlay.Text(), "-- ms  -- fps");
    overlay.Toggle();
    EXPECT_TRUE(overlay.visible);
    // Ten frames of 0.02 s average to 20.0 ms, and 1 / 0.02 gives 50 fps. The mean covers the
    // frames so far, not the full window.
    for (int i = 0; i < 10; ++i) overlay.AddFrame(0.02f);
    EXPECT_NEAR(overlay.meanSeconds(), 0.02f, 1e-6f);
    EXPECT_EQ(overlay.Text(), "20.0 ms  50 fps");
    // A full window of faster frames pushes the slow ones out.
    for (int i = 0; i < app::FrameTimeOverlay::kWindow; ++i) overlay.AddFrame(1.0f / 120);
    EXPECT_EQ(overlay.Text(), "8.3 ms  120 fps");
    // Nonsense durations are not counted.
    overlay.AddFrame(0);
    overlay.AddFrame(-1);
    // NaN has to be refused on the way in, because one NaN in a sum makes the whole mean NaN. The
    // 1000 s frame stands for a stall that would swamp the average.
    overlay.AddFrame(std::nanf(""));
    overlay.AddFrame(1000);
    EXPECT_EQ(overlay.Text(), "8.3 ms  120 fps");
}

}  // namespace
