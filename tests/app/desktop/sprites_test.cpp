// The UI's pictures: the weapons drawn in code, and how a sprite name finds its picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/screenshot.h"
#include "app/desktop/sprites.h"
#include "app/desktop/weapon_pictures.h"
#include "support/engine_fixture.h"

namespace {

// Texels at least half covered, as a mask.
std::vector<bool> Silhouette(const app::TextureImage& image) {
    std::vector<bool> mask(image.rgba.size() / 4);
    // Alpha is the fourth byte of each texel. Cutting at 128 puts smoothed edges on one side or
    // the other, so the masks compare shapes and not shading.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = image.rgba[i * 4 + 3] >= 128;
    return mask;
}

TEST(WeaponPictures, EachIsAShadedSilhouetteOnClearGroundAndNoTwoAlike) {
    std::vector<std::vector<bool>> silhouettes;
    for (std::string_view name : app::WeaponPictureNames()) {
        SCOPED_TRACE(std::string(name));
        const std::optional<app::TextureImage> picture = app::DrawWeaponPicture(name);
        // ASSERT guards the dereferences below: an empty optional ends the test here.
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, app::kWeaponPictureWidth);
        ASSERT_EQ(picture->height, app::kWeaponPictureHeight);
        const std::size_t texels = picture->rgba.size() / 4;
        std::size_t opaque = 0, soft = 0;
        std::vector<bool> greys(256);
        for (std::size_t i = 0; i < texels; ++i) {
            const std::uint8_t alpha = picture->rgba[i * 4 + 3];
            if (alpha == 255) {
                ++opaque;
                // Marks each red level seen in fully opaque texels, so the count below is of
                // different shades. Edge texels are left out, or their blending could pass for
                // shading.
                greys[picture->rgba[i * 4]] = true;
            } else if (alpha > 0) {
                ++soft;
            }
        }
        // A weapon fills a good part of its picture without being a block.
        EXPECT_GT(opaque, texels * 15 / 100);
        // Multiplying before dividing keeps the integer limits from being rounded down early.
        EXPECT_LT(opaque, texels * 60 / 100);
        EXPECT_GT(soft, 250u) << "smoothed edges";
        EXPECT_GT(std::count(greys.begin(), greys.end(), true), 40) << "light and shade";
        // Clear corners: the ground the slot's plate shows through.
        for (std::size_t corner : {std::size_t{0}, texels - 1})
            EXPECT_EQ(picture->rgba[corner * 4 + 3], 0);
        // Masks are stored in name order, so the same index finds the name for the message below.
        // The size checks above also make all masks equally long.
        silhouettes.push_back(Silhouette(*picture));
    }
    for (std::size_t a = 0; a < silhouettes.size(); ++a) {
        // Starting after a compares each pair once and no picture with itself.
        for (std::size_t b = a + 1; b < silhouettes.size(); ++b) {
            std::size_t differing = 0;
            for (std::size_t i = 0; i < silhouettes[a].size(); ++i)
                differing += silhouettes[a][i] != silhouettes[b][i];
            // At least a twentieth of the texels must differ, so a changed detail or two does not
            // make a new weapon.
            EXPECT_GT(differing, silhouettes[a].size() / 20)
                << app::WeaponPictureNames()[a] << " and " << app::WeaponPictureNames()[b];
        }
    }
    EXPECT_FALSE(app::DrawWeaponPicture("Pistol4"));
    EXPECT_FALSE(app::DrawWeaponPicture("pistol1")) << "names are exact";
}

TEST(Sprites, AFileInTheFolderComesFirstThenTheDrawnPictureAndNamesStayInside) {
    testing_support::TempDir dir;
    const std::filesystem::path folder = dir.path() / "sprites";
    std::filesystem::create_directories(folder);
    const std::vector<unsigned char> texels = {255, 0, 0, 255, 0, 255, 0, 128};
    std::string error;
    ASSERT_TRUE(app::WritePng((folder / "Pistol1.png").string(), 2, 1, texels, error)) << error;
    // Placed beside the sprite folder, not in it, so the refusals below cannot be put down to a
    // missing file.
    ASSERT_TRUE(app::WritePng((dir.path() / "Secret.png").string(), 2, 1, texels, error));

    app::TextureImage image;
    std::string problem;
    ASSERT_TRUE(app::FindSprite(folder, "Pistol1", image, problem)) << problem;
    // The 2 by 1 size and its exact bytes tell the file apart from the much larger drawing.
    EXPECT_EQ(image.rgba, texels) << "the file, not the drawing";
    ASSERT_TRUE(app::FindSprite(folder, "Pistol2", image, problem)) << problem;
    EXPECT_EQ(image.width, app::kWeaponPictureWidth) << "no file: the drawing";

    // Crate has neither a file nor a drawing, so both sources are tried before this message
    // appears.
    EXPECT_FALSE(app::FindSprite(folder, "Crate", image, problem));
    EXPECT_NE(problem.find("no sprite 'Crate'"), std::string::npos) << problem;

    // Out of the folder, even to a file that is there.
    for (const char* escaping : {"../Secret", "/etc/passwd", "a/../../Secret"}) {
        SCOPED_TRACE(escaping);
        EXPECT_TRUE(app::SpriteFile(folder, escaping).empty());
        EXPECT_FALSE(app::FindSprite(folder, escaping, image, problem));
        // False alone could also mean that nothing was found, so the message is checked to show
        // that the name itself was refused.
        EXPECT_NE(problem.find("leaves the sprite folder"), std::string::npos) << problem;
    }

    {
        std::FILE* f = std::fopen((folder / "Broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // A file that is there but cannot be read is reported by its file name, unlike a sprite with
    // no file at all.
    EXPECT_FALSE(app::FindSprite(folder, "Broken", image, problem));
    EXPECT_NE(problem.find("Broken.png"), std::string::npos) << problem;

    // Uploaded premultiplied: half-clear green keeps half its green.
    app::TextureImage two{2, 1, texels};
    app::PremultiplyAlpha(two);
    // Green becomes 255 * 128 / 255 = 128, while the opaque red is multiplied by one. Alpha itself
    // stays as it was, since blending still needs it.
    EXPECT_EQ(two.rgba, (std::vector<unsigned char>{255, 0, 0, 255, 0, 128, 0, 128}));
}

}  // namespace
