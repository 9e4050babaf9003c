/*
 * Draws a small table form to pixels and checks where its colours and text land, then taps the
 * same form while one of its rows is hidden. The screen builds its rows when its view loads, and
 * each test puts it in a window through the fixture. Rects of live views are converted to window
 * coordinates, which serve both to sample the rendered image and to aim taps. Views are measured
 * in points and images in pixels, two to a point, so coordinates are doubled before a pixel is
 * read. Row taps come back through the rows' actions into a list kept on the screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"
#include "SXLibrary/TableViewController/SXSwitchTableCell.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "SXScreenTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace sx_rendering_test {

// These are 8-bit levels divided by 255, the same unit in which near() states its tolerance.
const gfx::Color kLabelGrey = gfx::Color::withWhite(230 / 255.0);
const gfx::Color kValueGrey = gfx::Color::withWhite(143 / 255.0);
const gfx::Color kRowBlack = gfx::Color::withWhite(27 / 255.0);
const gfx::Color kSeparatorGrey = gfx::Color::withWhite(41 / 255.0);

// A small form in the application's palette: a captioned section of two
// label/value rows and a switch row, then a plain row.
class PaletteScreen : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    void loadView() override {
        // The base call comes first because the lines below use the view and the table it sets up.
        SXTableViewController::loadView();
        view()->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        // A clear table lets the tile on the root view show wherever no row covers it, as behind
        // the caption.
        tableView()->setBackgroundColor(gfx::Color::clearColor());
        tableView()->setSeparatorColor(kSeparatorGrey);
        setSectionHeaderColor(gfx::Color::withWhite(1, 0.7));
        units = labelValue("Units", "kts");
        sorting = labelValue("Sorting", "Name");
        alerts = SXSwitchTableCell::initWithStyle(ui::TableViewCellStyle::Default, kLabelGrey, kLabelGrey);
        alerts->label()->setText("Alerts");
        alerts->setBackgroundColor(kRowBlack);
        alerts->setDidSelectRow(&PaletteScreen::tapped);
        last = labelValue("Version", "7");
        auto section = addSectionWithRows({units, sorting, alerts});
        section->setCaption("Settings");
        addSectionWithRows({last});
    }

    std::shared_ptr<SXLabelValueTableCell> labelValue(const std::string& label, const std::string& value) {
        auto row = SXLabelValueTableCell::initWithStyle(ui::TableViewCellStyle::Default, kLabelGrey,
                                                        kLabelGrey, kValueGrey, kLabelGrey);
        row->setAccessoryType(ui::TableViewCellAccessoryType::None);
        row->setBackgroundColor(kRowBlack);
        row->label()->setText(label);
        row->value()->setText(value);
        row->setDidSelectRow(&PaletteScreen::tapped);
        return row;
    }

    // Records the class name, not the text, so "Units" and "Version" leave the same entry while
    // the switch row would leave a different one.
    void tapped(SXTableViewRow& row) { taps.push_back(row.className()); }

    std::shared_ptr<SXLabelValueTableCell> units, sorting, last;
    std::shared_ptr<SXSwitchTableCell> alerts;
    std::vector<std::string> taps;
};

class SXRenderingTest : public velmora::test::SXScreenTest {
protected:
    // The rect of `view` in window coordinates.
    gfx::Rect inWindow(const ui::View& view) const { return view.convertRectToView(view.bounds(), nullptr); }

    // Tolerance counts 8-bit levels per channel: against an expected 27, a pixel of 28 passes and
    // one of 30 fails. Alpha is compared too, so the right grey at the wrong opacity does not
    // match.
    static bool near(const gfx::Color& pixel, const gfx::Color& expected, int tolerance = 2) {
        auto close = [&](double a, double b) { return std::abs(a - b) * 255 <= tolerance; };
        return close(pixel.red(), expected.red()) && close(pixel.green(), expected.green()) &&
               close(pixel.blue(), expected.blue()) && close(pixel.alpha(), expected.alpha());
    }

    // Pixels of `image` (at scale 2) inside `rect` lighter than the row.
    static int lightPixels(const gfx::Image& image, const gfx::Rect& rect) {
        int count = 0;
        // The upper bounds are exclusive: a rect from y 10.5 to 12 covers pixel rows 21, 22 and
        // 23.
        for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
            for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
                // The threshold of 100 lies above the row (27) and the separator (41) and below
                // the value (143) and label (230) greys, so text counts and bare row or hairline
                // does not.
                count += image.colorAtPixel(x, y).white() > 100 / 255.0 ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(SXRenderingTest, ThePaletteAndTheTextLandWhereTheRowsSayAtTwiceTheScale) {
    auto screen = fnd::make<PaletteScreen>();
    showInNavigation(screen);
    // Rows need their final places before their rects are read below.
    window_->layoutIfNeeded();

    const auto file = home_->path() / "sx-screen.png";
    // Writing the file and reading it back puts the PNG round trip under test along with the
    // drawing.
    ASSERT_TRUE(ui::Renderer(2).writePng(*window_, file));
    const auto image = gfx::Image::fromFile(file);
    ASSERT_TRUE(image);
    // 640 pixels at scale 2 means a window 320 points wide; the sample positions below rely on
    // that.
    ASSERT_EQ(image->pixelWidth(), 640);

    const gfx::Rect units = inWindow(*screen->units);
    const gfx::Rect label = inWindow(*screen->units->label());
    // Left of the label and right of the value: the bare row.
    for (const gfx::Point point :
         {gfx::Point{units.minX() + 4, units.midY()}, gfx::Point{units.maxX() - 3, units.minY() + 3}}) {
        const gfx::Color pixel =
            image->colorAtPixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
        EXPECT_TRUE(near(pixel, kRowBlack)) << pixel << " at " << point.x << "," << point.y;
    }
    // The hairline at the row's foot, one pixel at scale 2.
    const int separatorY = static_cast<int>(units.maxY() * 2) - 1;
    for (const double x : {20.0, 160.0, 300.0}) {
        const gfx::Color pixel = image->colorAtPixel(static_cast<int>(x * 2), separatorY);
        EXPECT_TRUE(near(pixel, kSeparatorGrey)) << pixel << " at x " << x;
    }
    // Pixel 10 is still row black while pixel 40 is already separator, so the line starts between
    // 5 and 20 points from the left.
    EXPECT_TRUE(near(image->colorAtPixel(2 * 5, separatorY), kRowBlack)) << "the separator is inset";

    // The label's text is drawn inside its frame, and in label grey.
    EXPECT_GT(lightPixels(*image, label), 40);
    // The strip above the label must hold no light pixel, so text spilling over the top of its
    // frame would fail. It starts one point down to leave out the row's upper edge.
    EXPECT_EQ(
        lightPixels(*image, {label.minX(), units.minY() + 1, label.width(), label.minY() - units.minY() - 1}),
        0);
    bool foundLabelGrey = false;
    // The break leaves only the inner loop; the flag in this condition ends the outer one.
    for (int y = static_cast<int>(label.minY() * 2);
         y < static_cast<int>(label.maxY() * 2) && !foundLabelGrey; ++y) {
        for (int x = static_cast<int>(label.minX() * 2); x < static_cast<int>(label.maxX() * 2); ++x) {
            // Glyph edges blend with the row, so a single pixel close to the full grey is enough.
            if (near(image->colorAtPixel(x, y), kLabelGrey, 3)) {
                foundLabelGrey = true;
                break;
            }
        }
    }
    EXPECT_TRUE(foundLabelGrey);

    // The caption header shows its text over the tiled background.
    const auto header = screen->tableView()->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_GT(lightPixels(*image, inWindow(*header)), 20);
}

TEST_F(SXRenderingTest, TouchesPassOverAHiddenRow) {
    auto screen = fnd::make<PaletteScreen>();
    showInNavigation(screen);
    ui::Driver driver;
    const auto& control = *screen->alerts->onOffSwitch();
    // Taken once, while the row is visible, so that every later tap hits the same window point
    // whatever the table shows there.
    const gfx::Point switchCentre = inWindow(control).center();

    // Without this first tap, a switch that stays off later could just mean that the point misses
    // it.
    ASSERT_TRUE(driver.tapPoint(switchCentre));
    EXPECT_TRUE(control.isOn()) << "the point is the switch's";
    // Back to off, so that a later tap reaching the switch would show as on.
    screen->alerts->onOffSwitch()->setOn(false);
    const auto before = ui::Renderer(2).render(*window_);
    // The baseline for the hidden case: the label does give light pixels while its row is shown.
    ASSERT_GT(lightPixels(*before, inWindow(*screen->alerts->label())), 0);

    // Hidden but not yet reloaded: the row still sits there, undrawn and
    // untouchable; the table's own row at that place is now the next row.
    screen->alerts->setHidden(true);
    // Drops whatever the earlier tap recorded, so the list holds only what happens after hiding.
    screen->taps.clear();
    driver.tapPoint(switchCentre);
    EXPECT_FALSE(control.isOn());
    EXPECT_TRUE(screen->taps.empty());
    const auto after = ui::Renderer(2).render(*window_);
    EXPECT_EQ(lightPixels(*after, inWindow(*screen->alerts->label())), 0) << "a hidden row is not drawn";

    // Reloaded: the next section moves up under the finger.
    screen->tableView()->reloadData();
    window_->layoutIfNeeded();
    driver.tapPoint(switchCentre);
    EXPECT_FALSE(control.isOn());
    EXPECT_EQ(screen->taps, std::vector<std::string>{}) << "the spacing below the section, not a row";
    // The "Version" row is now the first row of section 1. Its entry proves that actions still
    // run, so the empty lists above were not caused by a dead screen.
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {1, 0}));
    EXPECT_EQ(screen->taps, std::vector<std::string>{"SXLabelValueTableCell"});
}

} // namespace sx_rendering_test
