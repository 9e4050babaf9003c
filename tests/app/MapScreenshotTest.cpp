#include <gtest/gtest.h>

#include <functional>

#include "app/ChildProcess.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace map_screenshot_test {

// The map of the running application as its screenshots show it: the
// velmora program runs a script against the stand-in with a fresh home.
class MapScreenshotTest : public velmora::test::StandinServerTest {
protected:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        StandinServerTest::TearDown();
    }

    void run(const std::string& script) {
        const auto file = folder_ / "map.script";
        ASSERT_TRUE(fnd::AtomicFile::write(file, script));
        const auto run = velmora::test::ChildProcess::run(
            VELMORA_HOST_PROGRAM, {"--headless", "--script", file.string(), "--out", (folder_ / "out").string(),
                                   "--home", (folder_ / "home").string(), "--server", server().baseAddress()});
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
    }

    // The share of the map's pixels (below the bars, above the advertising
    // strip) that pass `test`.
    double shareOfMap(const std::string& screenshot, const std::function<bool(const gfx::Color&)>& test) {
        const auto image = gfx::Image::fromFile(folder_ / "out" / screenshot);
        EXPECT_TRUE(image) << screenshot;
        if (!image) {
            return 0;
        }
        long passing = 0;
        long all = 0;
        for (int y = 2 * kMapTop; y < 2 * kMapBottom; y += 2) {
            for (int x = 0; x < image->pixelWidth(); x += 2) {
                ++all;
                passing += test(image->colorAtPixel(x, y)) ? 1 : 0;
            }
        }
        return static_cast<double>(passing) / all;
    }

    // The phone's map at launch, between the station bar and the advertising
    // strip, in points.
    static constexpr int kMapTop = 110;
    static constexpr int kMapBottom = 520;

    std::filesystem::path folder_ = velmora::test::TempHome::makeTemporaryFolder("velmora-map-shots");
};

// Past the first launch's questions to the map, which the screenshot
// "standard.png" shows.
constexpr const char* kLaunchedMap = "settle\n"
                                     "wait Kite\n"
                                     "tap Kite\n"
                                     "tap Done\n"
                                     "wait label menu_button\n"
                                     "settle\n"
                                     "screenshot standard.png\n";

bool near(double value, int channel) {
    return std::abs(value * 255 - channel) <= 4;
}

// The first screenshot after settling shows the drawn world, not the sea
// that stands in until tiles arrive; Customize's satellite and hybrid map
// types show the whole-Earth picture, hybrid with borders over it.
TEST_F(MapScreenshotTest, TheMapIsDrawnBeforeTheScreenshotInEveryMapType) {
    const std::string chooseType = "tap label nav_button_gears\n"
                                   "wait \"Map Type\"\n"
                                   "tap \"Map Type\"\n"
                                   "wait %TYPE%\n"
                                   "tap %TYPE%\n"
                                   "wait Apply\n"
                                   "tap Apply\n"
                                   "wait label menu_button\n"
                                   "settle\n";
    const auto choose = [&](const std::string& type) {
        std::string steps = chooseType;
        for (size_t at; (at = steps.find("%TYPE%")) != std::string::npos;) {
            steps.replace(at, 6, type);
        }
        return steps;
    };
    run(std::string(kLaunchedMap) +
        choose("Satellite") + "screenshot satellite.png\n" + choose("Hybrid") + "screenshot hybrid.png\n");

    const auto drawnLand = [](const gfx::Color& c) { return near(c.red(), 242) && near(c.green(), 239) && near(c.blue(), 228); };
    const auto pictureLand = [](const gfx::Color& c) { return c.green() > c.blue() + 0.04 && c.red() > c.blue(); };
    const auto border = [](const gfx::Color& c) { return c.red() > 0.8 && c.green() > 0.75 && c.blue() > 0.45 && c.blue() < 0.75; };
    EXPECT_GT(shareOfMap("standard.png", drawnLand), 0.1);
    EXPECT_GT(shareOfMap("satellite.png", pictureLand), 0.1);
    EXPECT_GT(shareOfMap("hybrid.png", pictureLand), 0.1);
    EXPECT_GT(shareOfMap("hybrid.png", border), shareOfMap("satellite.png", border) + 0.002)
        << "the hybrid map lays the borders over the picture";
}

// The sea-temperature map (a signed-in user's) lays its tiles' warm and
// cold colours over the seas of the plain map.
TEST_F(MapScreenshotTest, TheSeaTemperatureMapColoursTheSeas) {
    run(std::string(kLaunchedMap) +
        "tap label menu_button\n"
        "wait \"Sign In\"\n"
        "tap button \"Sign In\"\n"
        "wait Password\n"
        "type tester\n"
        "tap at 160 188\n"
        "type breeze-2014\n"
        "tap button OK\n"
        "settle\n"
        "wait \"Nowcast Map\"\n"
        "drag 140 450 140 150\n"
        "settle\n"
        "tap \"Sea Surface Temperatures\"\n"
        "settle\n"
        "screenshot sst.png\n");

    // Deep blue to purple, green, yellow to red: the cold, temperate and
    // warm seas' colours, which neither the plain sea (light blue) nor the
    // land (pale grey) has.
    const auto tinted = [](const gfx::Color& c) {
        const bool cold = c.blue() > c.red() + 0.2 && c.blue() > c.green() + 0.2;
        const bool temperate = c.green() > c.red() + 0.1 && c.green() > c.blue() + 0.1;
        const bool warm = c.red() > c.blue() + 0.2;
        return cold || temperate || warm;
    };
    const double plain = shareOfMap("standard.png", tinted);
    EXPECT_GT(shareOfMap("sst.png", tinted), plain + 0.25) << "the plain map: " << plain;
}

} // namespace map_screenshot_test
