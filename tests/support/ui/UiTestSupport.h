#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/graphics/Color.h"

namespace gfx {
class Image;
}

namespace ui {
class ViewController;
class Window;
} // namespace ui

namespace velmora::test {

// Each UI test starts from a phone in portrait at scale 2, with no posted
// work, no key window, no alerts, no keyboard and no animation records, and
// leaves the same behind. Recording (table updates, animation records,
// opened URLs) is on for the length of the test.
class UiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible key window with `root` as its root screen.
    std::shared_ptr<ui::Window> showWindow(std::shared_ptr<ui::ViewController> root = nullptr);
    // Runs the main loop's clock forward.
    static void advance(double seconds);
};

// Holds the device as `idiom`, in `orientation`, while it lives; then as
// the phone held upright that every UI test starts from.
class HeldDevice {
public:
    HeldDevice(fnd::DeviceIdiom idiom, fnd::InterfaceOrientation orientation);
    ~HeldDevice();
    HeldDevice(const HeldDevice&) = delete;
    HeldDevice& operator=(const HeldDevice&) = delete;
};

// Whether the pixel at (x, y) has about this colour (each channel within
// `tolerance` of 255) and alpha.
bool pixelIs(const gfx::Image& image, int x, int y, const gfx::Color& color, int tolerance = 3);
std::string describePixel(const gfx::Image& image, int x, int y);

// A list of what happened, in order, for tests of callback order.
using EventLog = std::vector<std::string>;

} // namespace velmora::test
