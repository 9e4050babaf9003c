/*
 * Drives the direction picker through ui::Driver with sector taps, the back button, rotation and
 * screenshots, then checks what reaches the alert. The fixture gives each test a fresh alert and a
 * picker attached to it; a test switches sectors off on the alert first, then calls show(),
 * tapSector() and leave(). Taps change the picker's own state, and the alert takes the result once
 * the back transition has ended, so checks of the stored sectors follow leave(). If no sector is
 * left on, a warning appears instead and the alert keeps what it had.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "Classes/alerts/KRDirectionPickerViewController.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/EditorTestSupport.h"
#include "Classes/server/KRAlert.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/graphics/Image.h"
#include "platform/maps/MapView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace direction_picker_test {

using velmora::test::describePixel;

// A spot on the coast of the North Sea.
constexpr maps::Coordinate kSpot{54.2, 8.0};

class KRDirectionPickerViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        alert = KRAlert::init();
        picker = KRDirectionPickerViewController::init();
        picker->setAlert(alert);
    }
    // Sectors a test wants off are set on the alert before this call. The map centre is given
    // after the push, when the picker is already in the navigation stack.
    void show() {
        push(picker);
        picker->setMapCenter(kSpot);
    }
    // Taps the middle of a sector, in the window.
    void tapSector(std::size_t index) {
        const auto& rose = picker->windRoseView();
        // Sectors are 22.5 degrees apart and sector 0 points up. With y growing downwards, -90
        // degrees is up: index 0 gives -90, 4 gives 0 (right), 8 gives 90 (down) and 12 gives 180
        // (left).
        const double radians = (index * 22.5 - 90) * std::numbers::pi / 180;
        const gfx::Point inRose{rose->circleCenter().x + std::cos(radians) * 90,
                                rose->circleCenter().y + std::sin(radians) * 90};
        // A failed assertion here returns from this helper alone; the calling test records the
        // failure and runs on.
        ASSERT_TRUE(ui::Driver(window_).tapPoint(rose->convertPointToView(inRose, nullptr)));
    }
    // The transition has to be finished before the alert is read, because the picker writes its
    // sectors as it goes away.
    void leave() {
        ui::Driver(window_).tapBackButton();
        finishTransition();
    }
    std::vector<std::size_t> alertSectors() const {
        std::vector<std::size_t> on;
        for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
            if (alert->direction(index)) {
                on.push_back(index);
            }
        }
        return on;
    }
    // Null when no alert is up, and also when the visible one is not a ui::AlertView.
    std::shared_ptr<ui::AlertView> warning() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::Driver(window_).visibleAlert());
    }

    std::shared_ptr<KRAlert> alert;
    // The rotation test replaces this for each device and opening orientation; the helpers work on
    // whichever picker is current.
    std::shared_ptr<KRDirectionPickerViewController> picker;
};

TEST_F(KRDirectionPickerViewControllerTest, TheRoseOverASatelliteMapOfTheSpotShowsTheAlertsSectors) {
    // Sector 3 goes off before the picker opens, so the rose has to read it from the alert; sector
    // 4 beside it stays on as the counterpart.
    alert->setDirection(3, false);
    show();
    const auto& map = picker->mapView();
    EXPECT_EQ(map->mapType(), maps::MapType::Satellite);
    // The tolerance is a thousandth of a degree, about 110 m of latitude. The span check below
    // works in degrees too: 3000 m over 111320 m per degree is about 0.0269, less one percent.
    EXPECT_NEAR(map->centerCoordinate().latitude, kSpot.latitude, 1e-3);
    EXPECT_NEAR(map->centerCoordinate().longitude, kSpot.longitude, 1e-3);
    // At least 3 km each way are shown.
    EXPECT_GE(map->region().span.latitudeDelta, 3000 / 111320.0 * 0.99);
    // Both take the view's size, which its navigation controller gives it.
    EXPECT_EQ(map->frame(), picker->view()->bounds());
    EXPECT_EQ(picker->windRoseView()->frame(), picker->view()->bounds());
    EXPECT_TRUE(picker->windRoseView()->pickerMode());
    EXPECT_FALSE(picker->windRoseView()->direction(3));
    EXPECT_TRUE(picker->windRoseView()->direction(4));
    EXPECT_TRUE(ui::Driver(window_).findByText("Select/Unselect a direction by tapping."));
}

// Opened upright or sideways, then turned the other way and back, on either
// device: the rose's circle and the hint lie within the screen and apart,
// the hint's text whole.
TEST_F(KRDirectionPickerViewControllerTest, TheRoseAndItsHintStayOnTheScreenOpenedAndTurnedEitherWay) {
    // Idiom and orientation are device-wide, so they must go back even when an assertion ends the
    // test early. The guard therefore stands before the first change.
    const fnd::ScopeGuard restore([] {
        fnd::Device::setIdiom(fnd::DeviceIdiom::Phone);
        fnd::Device::setStatusBarOrientation(fnd::InterfaceOrientation::Portrait);
    });
    const auto upright = fnd::InterfaceOrientation::Portrait;
    const auto sideways = fnd::InterfaceOrientation::LandscapeLeft;
    for (const auto idiom : {fnd::DeviceIdiom::Tablet, fnd::DeviceIdiom::Phone}) {
        for (const auto opened : {upright, sideways}) {
            const std::string device = idiom == fnd::DeviceIdiom::Tablet ? "tablet" : "phone";
            SCOPED_TRACE(device + (opened == sideways ? " opened sideways" : " opened upright"));
            fnd::Device::setIdiom(idiom);
            fnd::Device::setStatusBarOrientation(opened);
            // Host, navigation and picker are rebuilt after the idiom and orientation are set, so
            // each combination is opened in that state instead of being turned into it.
            host = fnd::make<ui::ViewController>();
            navigation = showInNavigation(host);
            picker = KRDirectionPickerViewController::init();
            picker->setAlert(alert);
            show();
            const auto turned = opened == sideways ? upright : sideways;
            // Opened upright, the sequence is upright, sideways, upright. The third pass shows
            // that the layout recovers after a turn and back.
            for (const auto orientation : {opened, turned, opened}) {
                SCOPED_TRACE(fnd::Device::isLandscape(orientation) ? "sideways" : "upright");
                // The first pass asks for the orientation the device already has, so a false from
                // rotateTo is accepted when the status bar already matches.
                ASSERT_TRUE(ui::Application::shared().rotateTo(orientation) ||
                            fnd::Device::statusBarOrientation() == orientation);
                // Frames are read right below, so pending layout from the turn has to run first.
                window_->layoutIfNeeded();
                const auto& view = picker->view();
                const gfx::Rect screen = view->bounds();
                const auto& rose = picker->windRoseView();
                // The circle is converted from the rose's coordinates to those of the picker's
                // view. The hint's frame is used as it is, which fits as long as its superview
                // shares that view's origin.
                const gfx::Rect circle = rose->convertRectToView(rose->circleRect(), view.get());
                const gfx::Rect hint = picker->hint()->frame();
                EXPECT_TRUE(screen.contains(circle)) << circle << " in " << screen;
                EXPECT_TRUE(screen.contains(hint)) << hint << " in " << screen;
                EXPECT_GE(hint.height(), 14) << "the hint shows a line at least";
                EXPECT_FALSE(circle.intersects(hint)) << hint << " on " << circle;
                EXPECT_FALSE(picker->hint()->isTruncated());
            }
        }
    }
}

TEST_F(KRDirectionPickerViewControllerTest, SectorsTappedOffAreWrittenIntoTheAlertWhenLeft) {
    show();
    // Sector 8 is tapped twice and ends up on again, so 4 and 12 alone go off and 14 of the 16
    // remain.
    tapSector(4);
    tapSector(8);
    tapSector(8);
    tapSector(12);
    // Nothing is written before the picker has gone.
    EXPECT_EQ(alertSectors().size(), 16u);
    leave();
    EXPECT_FALSE(warning());
    EXPECT_EQ(alertSectors(), (std::vector<std::size_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}));
}

TEST_F(KRDirectionPickerViewControllerTest, LeavingWithNoSectorOnWarnsAndKeepsTheAlertsSectors) {
    // Starting at 1 leaves sector 0 as the single one on; the tap below then empties the rose. The
    // alert must still hold sector 0 afterwards, not an empty set.
    for (std::size_t index = 1; index < KRAlert::kDirectionCount; ++index) {
        alert->setDirection(index, false);
    }
    show();
    tapSector(0);
    leave();
    const auto shown = warning();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "Warning");
    EXPECT_EQ(shown->message(), "At least one direction must be choosen.");
    EXPECT_EQ(shown->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(alertSectors(), std::vector<std::size_t>{0});
}

TEST_F(KRDirectionPickerViewControllerTest, TheScreenShowsTheMapThroughTheSectorsThatAreOn) {
    alert->setDirection(4, false);
    show();
    const auto& map = picker->mapView();
    // Map tiles arrive while the main loop runs. Without this wait the screenshot and the bare map
    // could be taken with different tiles and the colours would not compare.
    ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return map->visibleTilesReady(); }, 60));
    const auto screen = ui::Driver(window_).screenshot(2);
    ASSERT_TRUE(screen);
    screen->writePng(std::filesystem::temp_directory_path() / "velmora-direction-picker.png");
    // Rendered at the screenshot's scale of 2, so both images are sampled at point coordinates
    // times two.
    const auto mapAlone = ui::Renderer(2).render(*map);
    const auto& rose = picker->windRoseView();
    // Gives the colour on screen and the colour of the bare map for one point 70 points from the
    // rose's centre. The map is sampled with the rose's own coordinates, which works because both
    // views have the same frame.
    const auto pixels = [&](double degrees) {
        const double radians = degrees * std::numbers::pi / 180;
        const gfx::Point inRose{rose->circleCenter().x + std::cos(radians) * 70,
                                rose->circleCenter().y + std::sin(radians) * 70};
        const gfx::Point inWindow = rose->convertPointToView(inRose, nullptr);
        return std::pair{
            screen->colorAtPixel(static_cast<int>(inWindow.x * 2), static_cast<int>(inWindow.y * 2)),
            mapAlone->colorAtPixel(static_cast<int>(inRose.x * 2), static_cast<int>(inRose.y * 2))};
    };
    // A sector that is on shows the map as it is.
    for (double degrees : {-90.0, 90.0, 180.0}) {
        // These angles fall in sectors 0, 8 and 12, all still on.
        const auto [shown, map] = pixels(degrees);
        EXPECT_NEAR(shown.red(), map.red(), 0.02) << degrees;
        EXPECT_NEAR(shown.green(), map.green(), 0.02) << degrees;
        EXPECT_NEAR(shown.blue(), map.blue(), 0.02) << degrees;
    }
    // Sector 4 darkens it to a fifth.
    const auto [dark, map4] = pixels(0);
    // A map red of 0.5, for instance, must show as 0.1, give or take 0.02.
    EXPECT_NEAR(dark.red(), map4.red() * 0.2, 0.02);
    EXPECT_NEAR(dark.blue(), map4.blue() * 0.2, 0.02);
    // Outside the circle the screen is black.
    const gfx::Point below = rose->convertPointToView({160, 420}, nullptr);
    // The point is fixed, not derived from circleRect(), so it relies on the window's size putting
    // it below the circle and still on the screen.
    const gfx::Color outside =
        screen->colorAtPixel(static_cast<int>(below.x * 2), static_cast<int>(below.y * 2));
    EXPECT_LT(outside.red() + outside.green() + outside.blue(), 0.05) << describePixel(*screen, 320, 840);
}

} // namespace direction_picker_test
