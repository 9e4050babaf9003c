/*
 * Checks the wind rose's geometry, its touch handling and its drawing in both modes. Angles run
 * clockwise from the +x axis with y down, and the sectors are numbered clockwise from north, so
 * sector 0 is centred on -90 degrees and each one spans 22.5. A picker rose switches a sector when
 * a touch enters it, while a small rose just displays. pointAt turns an angle and a distance into
 * a point that the tests use both for tapping and for sampling rendered pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Classes/alerts/KRWindroseView.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace windrose_view_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

// The point at `degrees` (clockwise from the view's +x axis, y down) and
// `distance` from the rose's centre.
gfx::Point pointAt(const KRWindroseView& rose, double degrees, double distance) {
    // With y pointing down a positive sine moves down the screen, so 90 degrees is south: at
    // distance 100 from (160, 160) it gives (160, 260).
    const double radians = degrees * std::numbers::pi / 180;
    return {rose.circleCenter().x + std::cos(radians) * distance,
            rose.circleCenter().y + std::sin(radians) * distance};
}

// Lists the sectors that are on in ascending order, so a result can be compared with a literal
// list whatever order they were switched in.
std::vector<std::size_t> sectorsOn(const KRWindroseView& rose) {
    std::vector<std::size_t> on;
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        if (rose.direction(index)) {
            on.push_back(index);
        }
    }
    return on;
}

// Puts a picker rose into a real window, because taps and drags are sent to the window and reach
// the rose from there.
class KRWindroseViewTest : public velmora::test::SXScreenTest {
protected:
    void SetUp() override {
        SXScreenTest::SetUp();
        window = showWindow();
        // The phone picker's rose: 320 by 456, its circle's centre at (160, 160).
        rose = KRWindroseView::initWithFrame({0, 0, 320, 456}, true);
        window->addSubview(rose);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRWindroseView> rose;
};

TEST_F(KRWindroseViewTest, TheCircleIsSquareInTheShorterSideLessTheMargin) {
    struct Case {
        const char* name;
        gfx::Rect frame;
        bool pickerMode;
        gfx::Rect circle;
        float radius;
        gfx::Point center;
    };
    // The margin is 22 points on each side for a picker and 11 for a small rose, and the radius is
    // 2 less than half the circle's side: 320 - 44 = 276, and 276 / 2 - 2 = 136. A tall view keeps
    // the circle at the top, while a wide one centres it across: (400 - 256) / 2 = 72.
    const std::vector<Case> cases{
        {"small row rose", {0, 0, 58, 58}, false, {11, 11, 36, 36}, 16, {29, 29}},
        {"phone picker", {0, 0, 320, 456}, true, {22, 22, 276, 276}, 136, {160, 160}},
        {"tablet picker", {0, 0, 768, 967}, true, {22, 22, 724, 724}, 360, {384, 384}},
        // A wide view keeps the margin above the circle and centres it across.
        {"wide picker", {0, 0, 400, 300}, true, {72, 22, 256, 256}, 126, {200, 150}},
        {"tablet picker sideways", {0, 0, 1024, 704}, true, {182, 22, 660, 660}, 328, {512, 352}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = KRWindroseView::initWithFrame(c.frame, c.pickerMode);
        EXPECT_EQ(view->circleRect(), c.circle);
        EXPECT_EQ(view->circleRadius(), c.radius);
        EXPECT_EQ(view->circleCenter(), c.center);
        // The mode given at creation also decides whether the view accepts touches.
        EXPECT_EQ(view->isUserInteractionEnabled(), c.pickerMode);
        EXPECT_FALSE(view->isOpaque());
    }
    // A picker's rose turned with its screen lays its circle out anew.
    const auto turned = KRWindroseView::initWithFrame({0, 0, 768, 960}, true);
    // The circle must follow the new frame: the shorter side is now 704, so its side is 704 - 44 =
    // 660 and it starts at (1024 - 660) / 2 = 182.
    turned->setFrame({0, 0, 1024, 704});
    EXPECT_EQ(turned->circleRect(), (gfx::Rect{182, 22, 660, 660}));
    EXPECT_EQ(turned->circleCenter(), (gfx::Point{512, 352}));
}

TEST_F(KRWindroseViewTest, ATouchSwitchesTheSectorOfItsAngleWhereverItLies) {
    struct Case {
        const char* name;
        double degrees;
        double distance;
        std::vector<std::size_t> on;
    };
    // A sector is found by (degrees + 90) / 22.5, rounded: -80 gives 0.44 and stays north, -78
    // gives 0.53 and is sector 1, and 265 gives 15.8, which wraps round to north. At distance 250
    // the point is outside the radius of 136 but still inside the view, so the touch arrives and
    // its angle counts.
    const std::vector<Case> cases{
        {"straight up", -90, 100, {0}},
        {"straight right", 0, 100, {4}},
        {"straight down", 90, 100, {8}},
        {"straight left", 180, 100, {12}},
        {"just right of north", -80, 100, {0}},
        {"past north's border", -78, 100, {1}},
        {"north-east", -45, 60, {2}},
        {"south-west", 135, 60, {10}},
        {"north-north-west", 247.5, 100, {15}},
        {"just left of north", 265, 100, {0}},
        {"the gap below 260 degrees", 259, 100, {}},
        {"outside the circle", 90, 250, {8}},
        {"at the centre", 0, 0, {8}},
    };
    ui::Driver driver(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A touch toggles its sector, so one left on by the previous case would go off or appear
        // in the list.
        for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
            rose->setDirection(index, false);
        }
        EXPECT_TRUE(driver.tapPoint(pointAt(*rose, c.degrees, c.distance)));
        EXPECT_EQ(sectorsOn(*rose), c.on);
    }
}

TEST_F(KRWindroseViewTest, SectorBoundsFollowTheCompass) {
    // Each sector reaches half a step to either side of its middle: sector 0 runs from -101.25 to
    // -78.75 degrees and sector 4 from -11.25 to 11.25.
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FLOAT_EQ(KRWindroseView::sectorStartAngle(index), (index - 0.5f) * 22.5f - 90);
        EXPECT_FLOAT_EQ(KRWindroseView::sectorEndAngle(index), (index + 0.5f) * 22.5f - 90);
        // A tap in the middle of each sector switches exactly that one.
        const double middle = index * 22.5 - 90;
        rose->setDirection(index, false);
        ui::Driver(window).tapPoint(pointAt(*rose, middle, 120));
        EXPECT_EQ(sectorsOn(*rose), std::vector<std::size_t>{index});
        // Switched off again so that the next pass finds its own sector alone in the list.
        rose->setDirection(index, false);
    }
}

TEST_F(KRWindroseViewTest, ADragSwitchesEachSectorOnceOnEntryAndAgainWhenItComesBack) {
    // Down and a move within sector 4 switch it once.
    window->touchDown(pointAt(*rose, -5, 100));
    // Both -5 and 5 degrees lie inside sector 4. The rose remembers the sector it changed last,
    // without which every small move would toggle it again.
    window->touchMoved(pointAt(*rose, 5, 100));
    window->touchUp(pointAt(*rose, 5, 100));
    EXPECT_EQ(sectorsOn(*rose), std::vector<std::size_t>{4});
    EXPECT_EQ(rose->lastChangedSector(), 4);

    // Into sector 5 and back into 4: 4 goes off, 5 on, 4 on again.
    window->touchDown(pointAt(*rose, 0, 100));
    // A new touch toggles at once even though sector 4 was also the last one changed; the memory
    // guards moves within a touch, not the next touch.
    EXPECT_EQ(sectorsOn(*rose), std::vector<std::size_t>{});
    // 22.5 degrees is the middle of sector 5. Entering it makes 5 the last changed sector, which
    // is why coming back toggles 4 a second time.
    window->touchMoved(pointAt(*rose, 22.5, 100));
    window->touchMoved(pointAt(*rose, 0, 100));
    window->touchUp(pointAt(*rose, 0, 100));
    EXPECT_EQ(sectorsOn(*rose), (std::vector<std::size_t>{4, 5}));
}

TEST_F(KRWindroseViewTest, ASmallRoseTakesNoTouches) {
    auto small = KRWindroseView::initWithFrame({100, 500, 58, 58}, false);
    // Placed below the picker rose, which ends at y 456, so that the tap can land on the small
    // one.
    window->addSubview(small);
    // Ten points above the small rose's centre at (129, 529), where a picker rose would switch
    // north.
    ui::Driver(window).tapPoint({129, 529 - 10});
    EXPECT_TRUE(sectorsOn(*small).empty());
}

TEST_F(KRWindroseViewTest, AnIndexBeyondFifteenIsReportedAndChangesNothing) {
    rose->setDirection(16, true);
    EXPECT_FALSE(rose->direction(16));
    EXPECT_TRUE(sectorsOn(*rose).empty());
    // Valid indices are 0 to 15. Setting and reading index 16 each report once, and the read
    // answers false.
    EXPECT_EQ(assertionsFrom("KRWindroseView.cpp"), 2u);
}

TEST_F(KRWindroseViewTest, ASmallRoseFillsTheSectorsThatAreOn) {
    auto small = KRWindroseView::initWithFrame({0, 0, 58, 58}, false);
    small->setDirection(0, true);
    small->setDirection(4, true);
    const auto image = ui::Renderer(2).render(*small);
    ASSERT_TRUE(image);
    // Half-way out along a sector's middle, at scale 2.
    const auto sample = [&](double degrees) {
        // The radius is 16, so a distance of 8 lies well inside a sector, clear of the rim and the
        // centre.
        const gfx::Point p = pointAt(*small, degrees, 8);
        return std::pair<int, int>{static_cast<int>(p.x * 2), static_cast<int>(p.y * 2)};
    };
    const gfx::Color on = gfx::Color::withWhite(130 / 255.0);
    // A sector that is off is a darker grey at half opacity, so its alpha differs from that of a
    // sector that is on as well as its shade.
    const gfx::Color off = gfx::Color::withWhite(30 / 255.0, 0.5);
    for (double degrees : {-90.0, 0.0}) {
        const auto [x, y] = sample(degrees);
        EXPECT_TRUE(pixelIs(*image, x, y, on)) << degrees << ": " << describePixel(*image, x, y);
    }
    // These angles are the middles of sectors 2, 8 and 12, which were not switched on.
    for (double degrees : {-45.0, 90.0, 180.0}) {
        const auto [x, y] = sample(degrees);
        EXPECT_TRUE(pixelIs(*image, x, y, off)) << degrees << ": " << describePixel(*image, x, y);
    }
    // Outside the circle the rose is transparent, but for its letters.
    EXPECT_TRUE(pixelIs(*image, 4, 112, gfx::Color::clearColor())) << describePixel(*image, 4, 112);
}

TEST_F(KRWindroseViewTest, APickerRoseDarkensAndMarksTheSectorsThatAreOff) {
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        // One sector off among fifteen on, the reverse of the small rose's test, because here it
        // is the sectors that are off that get painted.
        rose->setDirection(index, index != 4);
    }
    const auto image = ui::Renderer(2).render(*rose);
    ASSERT_TRUE(image);
    const auto pixel = [&](double degrees, double distance) {
        const gfx::Point p = pointAt(*rose, degrees, distance);
        return std::pair<int, int>{static_cast<int>(p.x * 2), static_cast<int>(p.y * 2)};
    };
    // Sectors that are on are holes in the rose; sector 4 is dark.
    for (double degrees : {-90.0, 45.0, 180.0}) {
        // At distance 60 the sample stays well short of the mark, which is drawn at 0.8 * 136 =
        // 108.8 points.
        const auto [x, y] = pixel(degrees, 60);
        EXPECT_TRUE(pixelIs(*image, x, y, gfx::Color::clearColor()))
            << degrees << ": " << describePixel(*image, x, y);
    }
    {
        const auto [x, y] = pixel(0, 60);
        EXPECT_TRUE(pixelIs(*image, x, y, gfx::Color::withWhite(0, 0.8))) << describePixel(*image, x, y);
    }
    // The "no direction" mark sits four fifths of the way out along sector 4's middle.
    {
        const auto [x, y] = pixel(0, 0.8 * rose->circleRadius());
        const gfx::Color mark = image->colorAtPixel(x, y);
        // The mark is recognised as reddish by loose bounds and not by an exact colour, so
        // blending with the dark sector does not matter.
        EXPECT_GT(mark.red(), 0.6) << describePixel(*image, x, y);
        EXPECT_LT(mark.green(), 0.4) << describePixel(*image, x, y);
    }
    // Outside the circle the picker is black.
    EXPECT_TRUE(pixelIs(*image, 20, 700, gfx::Color::blackColor())) << describePixel(*image, 20, 700);
}

} // namespace windrose_view_test
