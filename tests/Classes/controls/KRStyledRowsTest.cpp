/*
 * Checks the common look of the styled form rows in three ways: by reading their properties, by
 * selecting them, and by rendering a small form and sampling its pixels. The first test runs one
 * set of checks over a table of row kinds, with extra checks where a row turns out to have a value
 * or a text field. The later tests share a form with one label and value row, which must be shown
 * and laid out before its geometry or pixels mean anything. The three greys declared at the top
 * are the expected palette throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRMessageTableCell.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSwitchTableCell.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/controls/KRThreeLabelValueTableCell.h"
#include "Classes/controls/KRTwoLabelValueTableCell.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace kr_styled_rows_test {

using gfx::Color;
using gfx::Rect;

// Written out here rather than taken from the row classes, so a change to the palette there makes
// these tests fail.
const Color kLabelGrey = Color::withWhite(230 / 255.0);
const Color kValueGrey = Color::withWhite(143 / 255.0);
const Color kRowBlack = Color::withWhite(27 / 255.0);

class KRStyledRowsTest : public velmora::test::SXScreenTest {};

// What every styled row shares, whatever its kind: the palette, the row
// black, no accessory and the extra image it carries where it has one.
TEST_F(KRStyledRowsTest, EveryRowKindWearsThePaletteAndItsOwnImages) {
    const auto icon = gfx::Image::filled({29, 29}, Color::redColor());
    struct Case {
        const char* kind;
        std::function<std::shared_ptr<SXBaseTableCell>()> make;
        // The extra image view and where it must sit, if the row has one.
        std::function<std::shared_ptr<ui::ImageView>(SXBaseTableCell&)> image;
        // Must be set wherever image is, because the loop dereferences it without a check of its
        // own.
        std::optional<Rect> imageFrame;
        ui::TableViewCellSelectionStyle selection;
        double height;
    };
    using KRLV = KRLabelValueTableCell;
    const auto none = ui::TableViewCellSelectionStyle::None;
    // Takes the result of a dynamic_cast. A row of the wrong kind arrives as null and yields a
    // null image, which the loop reports as a failure instead of crashing.
    auto indicatorOf = [](auto* row) { return row ? row->tableIndicator() : nullptr; };
    // The disclosure images and the option's checkmark share a right edge at x = 310: 300 + 10 for
    // the former, 295 + 15 for the latter. Only the two-line and three-line rows expect a height
    // of their own, 58 and 82; the other kinds expect -1. Selectable changes the selection style
    // of the three-line row alone, to Blue.
    const std::vector<Case> cases{
        {"label/value with the disclosure image",
         [] { return KRLV::initWithDisclosureIndicator(true, false, false); },
         [&](SXBaseTableCell& row) { return indicatorOf(dynamic_cast<KRLV*>(&row)); }, Rect(300, 13, 10, 15),
         none, -1},
        {"label/value made selectable", [] { return KRLV::initWithDisclosureIndicator(false, true, false); },
         nullptr, std::nullopt, none, -1},
        {"two lines with the disclosure image",
         [] { return KRTwoLabelValueTableCell::initWithDisclosureIndicator(true, true); },
         [&](SXBaseTableCell& row) { return indicatorOf(dynamic_cast<KRTwoLabelValueTableCell*>(&row)); },
         Rect(300, 20, 10, 15), none, 58},
        {"three lines, selectable",
         [] { return KRThreeLabelValueTableCell::initWithDisclosureIndicator(true, true); },
         [&](SXBaseTableCell& row) { return indicatorOf(dynamic_cast<KRThreeLabelValueTableCell*>(&row)); },
         Rect(300, 30, 10, 15), ui::TableViewCellSelectionStyle::Blue, 82},
        {"three lines, not selectable",
         [] { return KRThreeLabelValueTableCell::initWithDisclosureIndicator(false, false); }, nullptr,
         std::nullopt, none, 82},
        {"option", [] { return KRLabelTableCell::init(); },
         [](SXBaseTableCell& row) { return dynamic_cast<KRLabelTableCell&>(row).selectionCheckmark(); },
         Rect(295, 14, 15, 15), none, -1},
        {"button with an icon", [&] { return KRButtonTableCell::initWithIcon(icon); },
         [](SXBaseTableCell& row) { return dynamic_cast<KRButtonTableCell&>(row).iconImageView(); },
         Rect(8, 7, 29, 29), none, -1},
        {"plain button", [] { return KRButtonTableCell::initWithReuseIdentifier("b"); }, nullptr,
         std::nullopt, none, -1},
        {"message with an icon", [&] { return KRMessageTableCell::initWithIcon(icon); },
         [](SXBaseTableCell& row) { return dynamic_cast<KRMessageTableCell&>(row).iconImageView(); },
         Rect(8, 7, 29, 29), none, -1},
        {"text field", [] { return KRTextFieldTableCell::initWithReuseIdentifier("t"); }, nullptr,
         std::nullopt, none, -1},
        {"switch", [] { return KRSwitchTableCell::initWithReuseIdentifier("s"); }, nullptr, std::nullopt,
         none, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto row = c.make();
        // These checks hold for every kind. The label has the same grey when selected as when not,
        // so selecting a row does not change its label.
        EXPECT_EQ(row->backgroundColor(), kRowBlack);
        EXPECT_EQ(row->labelColor(), kLabelGrey);
        EXPECT_EQ(row->labelSelectedColor(), kLabelGrey);
        EXPECT_EQ(row->label()->textColor(), kLabelGrey);
        EXPECT_EQ(row->accessoryType(), ui::TableViewCellAccessoryType::None);
        EXPECT_EQ(row->selectionStyle(), c.selection);
        EXPECT_EQ(row->height(), c.height);
        // The cast is null for a row that does not derive from the value row, and the check is
        // then skipped. A selected value takes on the label's grey.
        if (auto* valueRow = dynamic_cast<SXLabelValueTableCell*>(row.get())) {
            EXPECT_EQ(valueRow->valueColor(), kValueGrey);
            EXPECT_EQ(valueRow->valueSelectedColor(), kLabelGrey);
        }
        if (auto* fieldRow = dynamic_cast<SXTextFieldTableCell*>(row.get())) {
            EXPECT_EQ(fieldRow->textField()->textColor(), kValueGrey);
        }
        // Cases that pass nullptr leave this function empty, which tests as false.
        if (c.image) {
            const auto image = c.image(*row);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->superview(), row->contentView());
            EXPECT_EQ(image->frame(), *c.imageFrame);
            // The view must hold a picture, not merely exist at the right place.
            EXPECT_TRUE(image->image());
        }
    }
    // The disclosure image exists without the flag but is not shown.
    const auto plain = KRLabelValueTableCell::initWithDisclosureIndicator(false, false, false);
    // The view is created but not added to the row, so its lack of a superview is what shows it is
    // hidden.
    EXPECT_FALSE(plain->tableIndicator()->superview());
    // Unlike the disclosure image, a button's icon view is not made at all when no icon is given.
    EXPECT_FALSE(KRButtonTableCell::initWithReuseIdentifier()->iconImageView());
}

// A selectable three-line row highlights, its values then in label grey; a
// row made selectable elsewhere keeps its colours.
TEST_F(KRStyledRowsTest, OnlyASelectableThreeLineRowShowsItsSelection) {
    // The second argument makes a row selectable. labelValue gets it as well, yet its value is
    // expected to stay in value grey like that of the fixed row.
    auto selectable = KRThreeLabelValueTableCell::initWithDisclosureIndicator(false, true);
    auto fixed = KRThreeLabelValueTableCell::initWithDisclosureIndicator(false, false);
    auto labelValue = KRLabelValueTableCell::initWithDisclosureIndicator(false, true, false);
    // All three are selected the same way, without animation, so the colours can be read straight
    // afterwards and differ only through how the rows were made.
    selectable->setSelected(true, false);
    fixed->setSelected(true, false);
    labelValue->setSelected(true, false);
    for (const auto& value : {selectable->value(), selectable->secondValue(), selectable->thirdValue()}) {
        EXPECT_EQ(value->textColor(), kLabelGrey);
    }
    for (const auto& value :
         {fixed->value(), fixed->secondValue(), fixed->thirdValue(), labelValue->value()}) {
        EXPECT_EQ(value->textColor(), kValueGrey);
    }
}

// A small form of styled rows over the tiled background.
class StyledForm : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    // The tile is set on the view behind and the table is made clear, so the tile shows around the
    // rows while the rows paint their own black.
    void loadView() override {
        SXTableViewController::loadView();
        view()->setBackgroundColor(KRRowStyle::backgroundTile());
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        tableView()->setBackgroundColor(Color::clearColor());
        tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        units = KRLabelValueTableCell::initWithDisclosureIndicator(true, false, false);
        units->label()->setText("Units");
        units->value()->setText("Knots");
        addSectionWithRows({units});
    }
    std::shared_ptr<KRLabelValueTableCell> units;
};

TEST_F(KRStyledRowsTest, ARenderedRowShowsItsTextInLabelAndValueGreyOnRowBlack) {
    auto screen = fnd::make<StyledForm>();
    showInNavigation(screen);
    // The rows need their final frames before rendering, since the sampling areas below are taken
    // from those frames.
    window_->layoutIfNeeded();
    const auto image = ui::Renderer(2).render(*window_);
    ASSERT_TRUE(image);

    // A null target view means window coordinates, which match the rendered image because the
    // window itself was rendered.
    auto inWindow = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const Rect row = inWindow(*screen->units);
    // Takes points and doubles them, as the image was rendered at two pixels to the point: (10,
    // 4.5) reads pixel (20, 9).
    auto pixelAt = [&](double x, double y) {
        return image->colorAtPixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    // The bare row left of the label, and right of the disclosure image.
    for (const gfx::Point point :
         {gfx::Point{row.minX() + 4, row.midY()}, gfx::Point{row.maxX() - 3, row.minY() + 3}}) {
        EXPECT_TRUE(velmora::test::pixelIs(*image, static_cast<int>(point.x * 2),
                                           static_cast<int>(point.y * 2), kRowBlack))
            << velmora::test::describePixel(*image, static_cast<int>(point.x * 2),
                                            static_cast<int>(point.y * 2));
    }
    // The lightest pixels of each text are its own colour.
    auto lightest = [&](const Rect& area) {
        // Starts from black and keeps a pixel only if it is lighter. Smoothed glyph edges blend
        // with the dark row and come out darker than the text, so the maximum is the solid text
        // colour. A step of 0.5 points visits each pixel once at this scale.
        Color best = Color::blackColor();
        for (double y = area.minY(); y < area.maxY(); y += 0.5) {
            for (double x = area.minX(); x < area.maxX(); x += 0.5) {
                const Color pixel = pixelAt(x, y);
                if (pixel.white() > best.white()) {
                    best = pixel;
                }
            }
        }
        return best;
    };
    EXPECT_NEAR(lightest(inWindow(*screen->units->label())).white(), 230 / 255.0, 2 / 255.0);
    // Searches only the last 60 points of the value's frame. Lighter label text, at 230, would
    // outshine the value's 143 if it fell within the searched area.
    const Rect value = inWindow(*screen->units->value());
    EXPECT_NEAR(lightest({value.maxX() - 60, value.minY(), 60, value.height()}).white(), 143 / 255.0,
                2 / 255.0);
    // The disclosure image is drawn beside the value.
    EXPECT_GT(lightest(inWindow(*screen->units->tableIndicator())).white(), 100 / 255.0);
}

// Rows are made at the platform's default width and shown on the tablet's
// wider tables: the disclosure image keeps to the right edge of each.
TEST_F(KRStyledRowsTest, TheDisclosureImageKeepsToTheRightEdgeOfAWideRow) {
    // Set before the form is shown, so that the window takes the tablet's width; the assertion on
    // 768 below guards this.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    auto screen = fnd::make<StyledForm>();
    showInNavigation(screen);
    auto two = KRTwoLabelValueTableCell::initWithDisclosureIndicator(true, false);
    auto three = KRThreeLabelValueTableCell::initWithDisclosureIndicator(true, false);
    // Rows added after the form is on screen need the reload and layout that follow before their
    // frames are those of the wide table.
    screen->addSectionWithRows({two, three});
    screen->tableView()->reloadData();
    window_->layoutIfNeeded();
    ASSERT_EQ(window_->bounds().width(), 768);
    struct Row {
        const char* kind;
        std::shared_ptr<ui::TableViewCell> row;
        std::shared_ptr<ui::ImageView> image;
    };
    for (const Row& r : {Row{"one line", screen->units, screen->units->tableIndicator()},
                         Row{"two lines", two, two->tableIndicator()},
                         Row{"three lines", three, three->tableIndicator()}}) {
        SCOPED_TRACE(r.kind);
        // Measured on the content view, because that is the superview the image's frame is
        // relative to.
        const double width = r.row->contentView()->bounds().width();
        EXPECT_GT(width, 700);
        // The distance fixed at the default width is 320 - 300 = 20 points. In a content view 768
        // wide the image must therefore start near x = 748; left at 300 it would give 468 and
        // fail.
        EXPECT_NEAR(width - r.image->frame().minX(), 20, 0.5);
    }
}

} // namespace kr_styled_rows_test
