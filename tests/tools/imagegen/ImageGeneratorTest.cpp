/*
 * Checks the image generator from three sides: the committed files against the current drawings,
 * the names and pixel sizes of rendered images, and the problems reported for a damaged folder.
 * The last case writes a full set into a temporary folder, so it can break files without touching
 * the committed ones.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "support/TempHome.h"
#include "tools/imagegen/ImageGenerator.h"

namespace image_generator_test {

using imagegen::ImageGenerator;

// The committed images are what the drawings make now: a changed drawing
// whose files were not generated again fails here.
TEST(ImageGeneratorTest, TheCommittedImagesMatchTheirDrawingsAtEveryScale) {
    const auto problems = ImageGenerator::check(ImageGenerator::defaultFolder());
    // Each problem is a failure of its own, so one run lists every outdated file.
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem << " (run velmora-imagegen and commit Resources/images)";
    }
}

TEST(ImageGeneratorTest, EachImageHasAUniqueNameAndRendersAtItsPointSizeTimesTheScale) {
    std::set<std::string> names;
    for (const auto& image : imagegen::drawnImages()) {
        SCOPED_TRACE(std::string(image.name));
        // insert() reports false in `second` when the name is already in the set, which catches
        // two drawings that would write the same file.
        EXPECT_TRUE(names.insert(std::string(image.name)).second) << "named twice";
        for (const double scale : ImageGenerator::kScales) {
            const auto pixels = ImageGenerator::render(image, scale);
            // ASSERT stops the case here, because the next lines dereference the result.
            ASSERT_TRUE(pixels);
            // The cast drops any fraction: a width of 10.5 points gives 21 pixels at scale 2 but
            // 10 at scale 1.
            EXPECT_EQ(pixels->pixelWidth(), static_cast<int>(image.size.width * scale));
            EXPECT_EQ(pixels->pixelHeight(), static_cast<int>(image.size.height * scale));
        }
    }
    EXPECT_EQ(ImageGenerator::fileName(imagegen::drawnImages().front(), 2),
              std::string(imagegen::drawnImages().front().name) + "@2x.png");
}

TEST(ImageGeneratorTest, CheckingNamesMissingAndRedrawnFiles) {
    const auto folder = velmora::test::TempHome::makeTemporaryFolder("imagegen");
    std::vector<std::string> problems;
    const auto written = ImageGenerator::writeAll(folder, problems);
    EXPECT_TRUE(problems.empty());
    // One file is expected for each pair of image and scale, so 10 images at 2 scales would make
    // 20.
    EXPECT_EQ(written.size(), imagegen::drawnImages().size() * std::size(ImageGenerator::kScales));
    // The untouched folder must pass first; otherwise the problems below could not be put down to
    // the two changes.
    EXPECT_TRUE(ImageGenerator::check(folder).empty());

    const auto& first = imagegen::drawnImages().front();
    std::filesystem::remove(folder / ImageGenerator::fileName(first, 2));
    const auto& second = imagegen::drawnImages()[1];
    // The replacement is still a readable PNG, so it has to be reported as different and not as
    // missing.
    ASSERT_TRUE(gfx::Image::filled(second.size, gfx::Color::redColor())
                    ->writePng(folder / ImageGenerator::fileName(second, 1)));
    // The whole list is compared, so order counts and the other scales of both images must stay
    // free of problems.
    EXPECT_EQ(ImageGenerator::check(folder),
              (std::vector<std::string>{ImageGenerator::fileName(first, 2) + ": missing or not a PNG",
                                        ImageGenerator::fileName(second, 1) + ": differs from its drawing"}));
    std::filesystem::remove_all(folder);
}

} // namespace image_generator_test
