#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

// The screens a user reaches, walked by the scripts in tests/screens/walks
// through the velmora program against a fresh stand-in and data home, on a
// phone and a tablet: every screen passes the layout check on the way, also
// turned to the other orientation and back at each check, and the
// screenshots show what the screens are meant to.
namespace screens_test {

namespace fs = std::filesystem;

struct Device {
    const char* name;
    std::vector<std::string> options;
    // The rendered screen in pixels (scale 2).
    int width;
    int height;
};

const Device kPhone{"phone", {}, 640, 1136};
const Device kTablet{"tablet", {"--device", "tablet"}, 1536, 2048};
const Device kTabletLandscape{
    "tablet_landscape", {"--device", "tablet", "--orientation", "landscape"}, 2048, 1536};

struct Walk {
    std::string script;
    Device device;
};

// Every script on the phone and the tablet; "NAME.phone.script" and
// "NAME.tablet.script" hold steps for the one device only (a dialog's button
// tapped where that device shows it). The screens that lay themselves out
// anew sideways are walked in landscape too.
std::vector<Walk> walks() {
    std::vector<Walk> found;
    for (const auto& entry : fs::directory_iterator(VELMORA_SCREEN_SCRIPTS)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".script") {
            continue;
        }
        const bool phoneOnly = name.ends_with(".phone.script");
        const bool tabletOnly = name.ends_with(".tablet.script");
        if (!tabletOnly) {
            found.push_back({name, kPhone});
        }
        if (!phoneOnly) {
            found.push_back({name, kTablet});
        }
        if (name == "menu.script" || name == "settings.script" || name == "wizard.script" ||
            name == "account.script") {
            found.push_back({name, kTabletLandscape});
        }
    }
    std::sort(found.begin(), found.end(), [](const Walk& a, const Walk& b) {
        return a.script + a.device.name < b.script + b.device.name;
    });
    return found;
}

// A colour seen as a user would name it, with some room for smoothing.
bool near(const gfx::Color& colour, int red, int green, int blue, int tolerance = 24) {
    const auto close = [&](double channel, int expected) {
        return std::abs(channel * 255 - expected) <= tolerance;
    };
    return close(colour.red(), red) && close(colour.green(), green) && close(colour.blue(), blue);
}

// How many pixels in the rectangle (pixels of the screenshot) match.
int count(const gfx::Image& image, int left, int top, int right, int bottom,
          const std::function<bool(const gfx::Color&)>& matches) {
    int found = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.pixelHeight()); y += 2) {
        for (int x = std::max(left, 0); x < std::min(right, image.pixelWidth()); x += 2) {
            found += matches(image.colorAtPixel(x, y)) ? 1 : 0;
        }
    }
    return found;
}

// What particular screenshots must show, on any device (coordinates in
// pixels of that device's screenshot).
using ShotCheck = std::function<void(const gfx::Image& shot)>;

const std::map<std::string, ShotCheck>& shotChecks() {
    static const std::map<std::string, ShotCheck> checks = {
        // A web page paints by itself: the terms page's white body and its
        // blue heading, with nothing drawn over it.
        {"terms.png",
         [](const gfx::Image& shot) {
             // Below the status bar and the navigation bar, 64 points.
             const int bodyTop = 128;
             EXPECT_GT(count(shot, 0, bodyTop, shot.pixelWidth(), bodyTop + 400,
                             [](const gfx::Color& c) { return near(c, 0x1a, 0x4f, 0x8b, 40); }),
                       50)
                 << "the heading";
             EXPECT_TRUE(near(shot.colorAtPixel(shot.pixelWidth() / 2, bodyTop + 640), 255, 255, 255, 3))
                 << "the page's body";
         }},
        // A meteorologist's forecast paints by itself too: its light page
        // and dark text, not the empty white of a page never drawn.
        {"forecast.png",
         [](const gfx::Image& shot) {
             const int bodyTop = 128;
             EXPECT_TRUE(near(shot.colorAtPixel(shot.pixelWidth() / 2, 900), 0xf9, 0xf9, 0xf9, 8))
                 << "the page's body";
             EXPECT_GT(count(shot, 0, bodyTop, shot.pixelWidth(), bodyTop + 400,
                             [](const gfx::Color& c) { return near(c, 0x33, 0x33, 0x33, 24); }),
                       50)
                 << "the forecast's text";
         }},
        // Bar titles are white on the dark bars, and so is the status bar's
        // time above them.
        {"forecast-list.png",
         [](const gfx::Image& shot) {
             const auto white = [](const gfx::Color& c) { return near(c, 255, 255, 255, 8); };
             EXPECT_GT(count(shot, shot.pixelWidth() / 4, 50, shot.pixelWidth() * 3 / 4, 118, white), 100)
                 << "white letters in the title";
             EXPECT_GT(count(shot, shot.pixelWidth() / 4, 0, shot.pixelWidth() * 3 / 4, 40, white), 10)
                 << "the status bar's time";
         }},
        // The menu's end: its left margin shows the rows' and the tiled
        // backgrounds, no white block (in which the white version line
        // would vanish).
        {"menu-end.png",
         [](const gfx::Image& shot) {
             EXPECT_EQ(count(shot, 4, 300, 24, shot.pixelHeight() - 200,
                             [](const gfx::Color& c) { return near(c, 255, 255, 255, 8); }),
                       0)
                 << "no white block in the menu";
         }},
    };
    return checks;
}

class ScreensTest : public velmora::test::StandinServerTest, public testing::WithParamInterface<Walk> {};

TEST_P(ScreensTest, EveryScreenOnTheWayPassesTheLayoutCheck) {
    const Walk& walk = GetParam();
    const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-screens");
    const auto out = folder / "out";
    std::vector<std::string> arguments{"--headless",
                                       "--script",
                                       (fs::path(VELMORA_SCREEN_SCRIPTS) / walk.script).string(),
                                       "--out",
                                       out.string(),
                                       "--home",
                                       (folder / "home").string(),
                                       "--server",
                                       server().baseAddress(),
                                       "--turn-at-checks"};
    arguments.insert(arguments.end(), walk.device.options.begin(), walk.device.options.end());
    const auto run = velmora::test::ChildProcess::run(VELMORA_HOST_PROGRAM, arguments);
    ASSERT_TRUE(run.exitStatus.has_value()) << "the run did not end";
    EXPECT_EQ(*run.exitStatus, 0) << run.errors;
    if (*run.exitStatus == 0) {
        // A walk that passed without turning was never checked turned.
        EXPECT_NE(run.output.find("checked turned to "), std::string::npos)
            << "no check on the way turned the device:\n"
            << run.output;
    }
    for (const auto& [name, check] : shotChecks()) {
        if (!fs::exists(out / name)) {
            continue;
        }
        SCOPED_TRACE(name);
        const auto shot = gfx::Image::fromFile(out / name);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->pixelWidth(), walk.device.width);
        EXPECT_EQ(shot->pixelHeight(), walk.device.height);
        check(*shot);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScreensTest, testing::ValuesIn(walks()),
                         [](const testing::TestParamInfo<Walk>& info) {
                             std::string name = info.param.script.substr(0, info.param.script.find('.'));
                             return name + "_" + info.param.device.name;
                         });

} // namespace screens_test
