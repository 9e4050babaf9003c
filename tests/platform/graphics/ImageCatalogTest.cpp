/*
 * Exercises the lookup of images by name against real PNG files in a temporary resources folder.
 * Tests write solid-coloured variants with addImage(), ask for a name at some screen scale, and
 * tell from the colour and scale which file was chosen. Loaded images stay in a cache that
 * outlives a single test, so the fixture clears it before and after each one. The last test goes
 * through Image::named(), which takes folder and scale from the global Bundle and Device settings.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCatalog.h"
#include "support/TempHome.h"

using gfx::Color;
using gfx::Image;
using gfx::ImageCatalog;

namespace {

class ImageCatalogTest : public testing::Test {
protected:
    void SetUp() override {
        // Without this, an image cached under the same name could answer a lookup in place of the
        // files written here.
        ImageCatalog::clearCache();
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        ImageCatalog::clearCache();
        std::filesystem::remove_all(resources_);
    }

    // A 4 x 4 point image at `scale`, its pixels in `color`.
    void addImage(const std::string& fileName, double scale, const Color& color) {
        const auto image = Image::filled({4, 4}, color, scale);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(image->writePng(images_ / fileName));
    }

    // Must stay declared before images_, whose initializer reads it; members are initialized in
    // declaration order.
    std::filesystem::path resources_ = velmora::test::TempHome::makeTemporaryFolder("velmora-resources");
    std::filesystem::path images_ = resources_ / "images";
};

TEST_F(ImageCatalogTest, PicksTheFileNearestTheScreenScale) {
    addImage("arrow.png", 1, Color::redColor());
    addImage("arrow@2x.png", 2, Color::greenColor());
    addImage("arrow@3x.png", 3, Color::blueColor());
    addImage("tile.png", 1, Color::redColor());
    addImage("badge@3x.png", 3, Color::blueColor());

    struct Case {
        const char* name;
        double screenScale;
        double expectedScale;
        Color expectedColor;
    };
    // "tile" exists only at 1x and "badge" only at 3x, so a missing scale falls back to a file on
    // either side of it. A ".png" in the name does not stop the @2x variant from being found.
    const Case cases[] = {
        {"arrow", 1, 1, Color::redColor()},  {"arrow", 2, 2, Color::greenColor()},
        {"arrow", 3, 3, Color::blueColor()}, {"arrow.png", 2, 2, Color::greenColor()},
        {"tile", 2, 1, Color::redColor()},   {"badge", 1, 3, Color::blueColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.screenScale));
        const auto image = ImageCatalog::named(c.name, images_, c.screenScale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.expectedScale);
        EXPECT_EQ(image->size(), gfx::Size(4, 4)) << "every variant shows at the same point size";
        EXPECT_EQ(image->colorAtPixel(0, 0), c.expectedColor);
    }
}

TEST_F(ImageCatalogTest, MissingOrUnreadableNamesGiveNoImage) {
    ASSERT_TRUE(fnd::AtomicFile::write(images_ / "broken.png", "not a picture"));
    EXPECT_EQ(ImageCatalog::named("nothing-here", images_, 2), nullptr);
    EXPECT_EQ(ImageCatalog::named("broken", images_, 2), nullptr);
    EXPECT_EQ(ImageCatalog::named("", images_, 2), nullptr);
    EXPECT_EQ(ImageCatalog::named("../images/broken", images_, 2), nullptr);
}

TEST_F(ImageCatalogTest, LoadedImagesAreSharedUntilTheCacheIsCleared) {
    addImage("dot.png", 1, Color::redColor());
    const auto first = ImageCatalog::named("dot", images_, 1);
    std::filesystem::remove(images_ / "dot.png");
    // With the file gone, only the cache can answer, and comparing pointers shows it is the same
    // object rather than an equal copy.
    EXPECT_EQ(ImageCatalog::named("dot", images_, 1), first);
    ImageCatalog::clearCache();
    EXPECT_EQ(ImageCatalog::named("dot", images_, 1), nullptr);
}

TEST_F(ImageCatalogTest, NamedLooksInTheBundleAtTheDeviceScale) {
    addImage("background-tile.png", 1, Color::redColor());
    addImage("background-tile@2x.png", 2, Color::greenColor());
    // The lambda limits how long the global settings are changed. The guard puts them back as it
    // returns, before the assertions below, where a failed ASSERT would leave the test early.
    const auto image = [&] {
        // Read before setScale(2) below, so that the guard has the old value to restore.
        const double previousScale = fnd::Device::scale();
        fnd::ScopeGuard restore([previousScale] {
            fnd::Device::setScale(previousScale);
            fnd::Bundle::setResourcesDirectory({});
        });
        fnd::Bundle::setResourcesDirectory(resources_);
        fnd::Device::setScale(2);
        return Image::named("background-tile");
    }();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->colorAtPixel(3, 3), Color::greenColor());
}

} // namespace
